function c = seriesfit(v, a, b)
%SERIESFIT  Chebyshev coefficients for SERIESSUM from values at the Chebyshev nodes.
%
%   C = seriesfit(V, A, B) is the coefficient matrix of the Chebyshev interpolant of the
%   values V taken at the nodes of SERIESNODES, in the layout that
%   seriessum(C, X, N, A, B) reads, so that the series equals V at the nodes (to
%   rounding) and approximates the function between them.
%
%   One variable (A and B scalars): V is N-by-K, column col the values of series col at
%   seriesnodes(N, A, B); C is N-by-K, and seriessum(C, X, N, A, B) evaluates the K
%   series at the points of the column X.
%
%   d variables (A and B with d elements each, the interval of variable k [A(k), B(k)]):
%   V is an N(1)-by-...-by-N(d) array of values on the grid of nodes,
%     [X1, ..., Xd] = ndgrid(seriesnodes(N(1), A(1), B(1)), ..., seriesnodes(N(d), A(d), B(d)));
%     V = f(X1, ..., Xd);
%   or N(1)-by-...-by-N(d)-by-K for K series. C is prod(N)-by-K, its rows in seriessum's
%   order (the first variable's degree varies fastest), and N = size(V)(1:d) is the N
%   to pass to seriessum: seriessum(C, [x1(:), ..., xd(:)], N, A, B).
%
%   The coefficients come from the discrete orthogonality of T_0 ... T_{N-1} at the N
%   nodes: with z(k) = cos(t(k)) the mapped node k, C(j+1) = (2/N) * sum over k of
%   V(k) * cos(j * t(k)), the constant term halved, applied along each variable in turn.
%   The work is N(k) multiplications per value and variable, no linear solve.
%
%   Pitfall: values at other points (linspace, say) are not what this reads; fit those by
%   least squares with seriesmatrix(N, A, B, x(:)) \ f(x(:)), with the points as a column.
%   For one variable a row V (1-by-N, N > 1) is refused, since it would be N series at
%   one node: pass V(:).
%
%   See also SERIESNODES, SERIESSUM, SERIESMATRIX.
%   Also in numplug: BATCHSOLVE, PAGESOLVE, BOXSTEP, BOXCLIP, BOXSMOOTH, GAUSSPROB,
%   GAUSSQUANT, GRAMPACK, TRIFILL, BOXSOLVE; help numplug lists them all.
  if nargin ~= 3
    error('seriesfit: V, A and B must be given');
  end
  if ~(isnumeric(v) && isreal(v) && ~issparse(v) && ~isempty(v))
    error('seriesfit: V must be a real, full, nonempty numeric array');
  end
  if ~(isnumeric(a) && isreal(a) && isnumeric(b) && isreal(b) && numel(a) == numel(b) && numel(a) >= 1)
    error('seriesfit: A and B must be real with the same number of elements, one per variable');
  end
  d = numel(a);
  if d == 1 && size(v, 1) == 1 && numel(v) > 1
    error('seriesfit: V is a row: for one variable pass the values at the nodes as a column, V(:)');
  end
  n = ones(1, d);
  for k = 1:d
    n(k) = size(v, k);
  end
  rest = numel(v) / prod(n);
  c = double(v);
  % Variable k is brought to the front, transformed as a matrix product and moved to the
  % back, so after d steps the dimensions are back in their order.
  c = reshape(c, [n, rest]);
  for k = 1:d
    c = reshape(c, n(k), []);
    c = transform(n(k)) * c;
    c = reshape(c, [n(k), numel(c) / n(k)]).';
  end
  c = reshape(c, rest, prod(n)).';
end

function m = transform(n)
% The N-by-N matrix that takes values at the N nodes to the coefficients of T_0 ... T_{N-1}:
% row j+1 holds (2/N) * cos(j * t(k)), t(k) = pi * (N - k + 1/2) / N the angle of node k
% (nodes in increasing order), the first row halved.
  t = pi * ((n - 0.5):-1:0.5) / n;
  m = (2 / n) * cos((0:n - 1)' * t);
  m(1, :) = m(1, :) / 2;
end

%!test
%! % One variable: the interpolant matches the values at the nodes and a smooth function
%! % between them; a polynomial of degree below N is recovered exactly.
%! x = seriesnodes(20, 0, 3);
%! c = seriesfit(exp(x), 0, 3);
%! assert(size(c), [20 1]);
%! assert(seriessum(c, x, 20, 0, 3), exp(x), 1e-13 * exp(3));
%! xq = linspace(0, 3, 101)';
%! assert(seriessum(c, xq, 20, 0, 3), exp(xq), 1e-13 * exp(3));
%! assert(seriesfit(seriesmatrix(5, -1, 2, seriesnodes(5, -1, 2)), -1, 2), eye(5), 1e-14);

%!test
%! % K series at once, and the same as one at a time.
%! x = seriesnodes(7, -2, 1);
%! V = [cos(x), x .^ 3, ones(7, 1)];
%! C = seriesfit(V, -2, 1);
%! assert(C(:, 2), seriesfit(x .^ 3, -2, 1), 1e-14);
%! assert(C(:, 3), [1; zeros(6, 1)], 1e-14);
%! assert(seriessum(C, x, 7, -2, 1), V, 1e-13);

%!test
%! % Two and three variables, in seriessum's layout (the first variable fastest), one
%! % series and two.
%! f = @(x, y) exp(x) .* cos(2 * y) + x .* y;
%! n = [14 22]; a = [0 -1]; b = [1 2];
%! [X, Y] = ndgrid(seriesnodes(n(1), a(1), b(1)), seriesnodes(n(2), a(2), b(2)));
%! c = seriesfit(f(X, Y), a, b);
%! assert(size(c), [prod(n) 1]);
%! p = [mod((1:50)' * 0.618, 1), 3 * mod((1:50)' * 0.414, 1) - 1];
%! assert(seriessum(c, p, n, a, b), f(p(:, 1), p(:, 2)), 1e-10);
%! c2 = seriesfit(cat(3, f(X, Y), 2 * f(X, Y)), a, b);
%! assert(c2, [c, 2 * c], 1e-13 * max(abs(c)));
%! [X, Y, Z] = ndgrid(seriesnodes(3, 0, 1), seriesnodes(4, 0, 1), seriesnodes(2, 0, 1));
%! c3 = seriesfit(X .* Y .^ 2 + Z, [0 0 0], [1 1 1]);
%! assert(seriessum(c3, [0.3 0.6 0.9], [3 4 2], [0 0 0], [1 1 1]), 0.3 * 0.36 + 0.9, 1e-14);

%!error <V, A and B must be given> seriesfit(1, 0)
%!error <V must be a real, full, nonempty numeric array> seriesfit([], 0, 1)
%!error <V must be a real, full, nonempty numeric array> seriesfit([1i; 2], 0, 1)
%!error <A and B must be real with the same number of elements> seriesfit(ones(3, 1), [0 0], 1)
%!error <V is a row> seriesfit(1:5, 0, 1)

%!demo
%! % Chebyshev interpolation of f on [0, 3] with 20 nodes, evaluated with seriessum.
%! f = @(x) exp(x) .* sin(3 * x);
%! x = seriesnodes(20, 0, 3);            % a column: 20 points
%! c = seriesfit(f(x), 0, 3);            % 20 coefficients, degree 0 to 19
%! xq = linspace(0, 3, 1001)';
%! printf('largest error on [0, 3]: %.1e\n', max(abs(seriessum(c, xq, 20, 0, 3) - f(xq))));
%! % The trap this avoids: a row of points is one point to seriesmatrix, and the
%! % "coefficients" of seriesmatrix(20, 0, 3, xr) \ f(xr) are a 20-by-20 matrix.
%! xr = linspace(0, 3, 20);
%! size(seriesmatrix(20, 0, 3, xr) \ f(xr))
