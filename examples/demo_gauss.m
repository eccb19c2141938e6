% gaussprob and gaussquant: the normal distribution function and its inverse.
x = [-3 -1.96 -1 0 1 1.96 3];
printf('Phi at %s:\n', mat2str(x));
p = gaussprob(x)
printf('and back with gaussquant (max difference %.2g):\n', max(abs(gaussquant(p) - x)));
y = gaussquant(p)

% The lower tail keeps its relative precision: 1 - gaussprob(8) would be 0.
printf('gaussprob(-8) = %.6g (0.5*erfc(8/sqrt(2)) = %.6g); saturated from about -11.74: gaussprob(-12) = %g\n', ...
       gaussprob(-8), 0.5 * erfc(8 / sqrt(2)), gaussprob(-12));

% Probabilities 0 and 1 give -Inf and Inf, others outside [0, 1] NaN, each in its own place;
% positive probabilities too small for 2p - 1 to differ from -1 still have a finite quantile.
y = gaussquant([0 0.5 1 2 0.975])
printf('gaussquant(1e-20) = %.10g, gaussquant(realmin) = %.10g\n', gaussquant(1e-20), gaussquant(realmin));

% Element-wise over a large array, checked against the built-in expressions.
x = randn(1e6, 1);
tic; p = gaussprob(x); t1 = toc;
tic; q = 0.5 * erfc(-x / sqrt(2)); t2 = toc;
printf('10^6 elements: gaussprob %.4f s, 0.5*erfc(-x/sqrt(2)) %.4f s, max difference %.2g\n', t1, t2, max(abs(p - q)));
tic; y = gaussquant(p); t1 = toc;
tic; z = -sqrt(2) * erfcinv(2 * p); t2 = toc;
printf('10^6 elements: gaussquant %.4f s, -sqrt(2)*erfcinv(2*p) %.4f s, max relative difference %.2g\n', ...
       t1, t2, max(abs((y - z) ./ z)));
