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
p = [0 0.5 1 2 0.975];
printf('gaussquant at %s:\n', mat2str(p));
y = gaussquant(p)
printf('gaussquant(1e-20) = %.10g, gaussquant(realmin) = %.10g\n', gaussquant(1e-20), gaussquant(realmin));

% Element-wise over a large array, checked against the built-in expressions. (How fast
% each is against them: the README's Performance section, from a paired benchmark.)
randn('state', 1);                % the same data, and the same figures, in every run
x = randn(1e6, 1);
p = gaussprob(x);
q = 0.5 * erfc(-x / sqrt(2));
printf('10^6 elements: gaussprob against 0.5*erfc(-x/sqrt(2)), max difference %.2g\n', max(abs(p - q)));
y = gaussquant(p);
z = -sqrt(2) * erfcinv(2 * p);
printf('10^6 elements: gaussquant against -sqrt(2)*erfcinv(2*p), max relative difference %.2g\n', ...
       max(abs((y - z) ./ z)));
