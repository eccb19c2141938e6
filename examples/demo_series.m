% seriesmatrix and seriessum: Chebyshev bases and series.
% Fit f(x) = exp(x) .* sin(3x) on [0, 2] with 12 Chebyshev polynomials: build the basis at
% 200 sample points with seriesmatrix and solve the least-squares problem with backslash.
f = @(x) exp(x) .* sin(3 * x);
a = 0; b = 2; n = 12;
xs = linspace(a, b, 200)';
c = seriesmatrix(n, a, b, xs) \ f(xs);
printf('Coefficients of the fit, degree 0 to %d:\n', n - 1);
printf('  %9.2e', c); printf('\n');

% Evaluate the fit with seriessum at points between the samples.
xe = linspace(a, b, 1001)';
fe = seriessum(c, xe, n, a, b);
printf('Largest error of the fit on [%g, %g]: %.2e\n', a, b, max(abs(fe - f(xe))));

% Two variables: g(x, y) = cos(x + 2y) on [0, 1] x [-1, 1], 14 coefficients per variable.
% The basis of a grid point is the Kronecker product of the two bases (x fastest), so one
% backslash gives the 14-by-14 coefficients of the tensor-product series, laid out as
% seriessum reads them: C(p, q) multiplies T_{p-1}(z_x) * T_{q-1}(z_y), c = C(:).
g = @(x, y) cos(x + 2 * y);
[X, Y] = ndgrid(linspace(0, 1, 30), linspace(-1, 1, 30));
Bx = seriesmatrix(14, 0, 1, X(:));
By = seriesmatrix(14, -1, 1, Y(:));
c2 = reshape(Bx .* permute(By, [1 3 2]), numel(X), []) \ g(X(:), Y(:));
rand('state', 1);                 % the same points, and the same figures, in every run
pts = [rand(1e4, 1), 2 * rand(1e4, 1) - 1];
v = seriessum(c2, pts, [14 14], [0 -1], [1 1]);
printf('At three of 10000 random points of the square, g and its fit:\n');
printf('  g(%.3f, %6.3f) = %10.7f   fit %10.7f\n', [pts(1:3, :), g(pts(1:3, 1), pts(1:3, 2)), v(1:3)]');
printf('Largest error over the 10000 points: %.2e\n', max(abs(v - g(pts(:, 1), pts(:, 2)))));

% Several series at once: the columns of c are independent series over the same variables.
V = seriessum([c, 2 * c], [0.5; 1.5], n, a, b);
printf('Two series at two points (the second is twice the first):\n'); disp(V);
