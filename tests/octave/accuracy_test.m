function accuracy_test()
%ACCURACY_TEST  The accuracy limits the help texts and docs/accuracy.md state, and the recipes
%  they give around them.
  rand('seed', 3);

  % seriesmatrix on an interval far from 0: the end b does not map to 1, T_199 is off there;
  % shifted to start at 0, both ends map exactly.
  a = 1e6 + 0.1; b = 1e6 + 1.3;
  B = seriesmatrix(200, a, b, [a; b]);
  assert(B(2, 2), 1.0000000000970128);
  assert(abs(B(2, 200) - 1) > 3.8e-6);
  S = seriesmatrix(200, 0, b - a, [a; b] - a);
  assert(S(:, 2), [-1; 1]);
  assert(S(:, 200), [-1; 1]);

  % seriessum's map keeps z to a few roundings on such intervals, where seriesmatrix's does not.
  worst_sum = 0; worst_matrix = 0;
  for k = 1:20000
    a = 1e5 + rand() * (1e7 - 1e5); w = 0.5 + 9.5 * rand(); b = a + w;
    x = a + rand(5, 1) * w;
    ref = seriesmatrix(2, 0, b - a, x - a)(:, 2);
    worst_sum = max(worst_sum, max(abs(seriessum([0; 1], x, 2, a, b) - ref)));
    worst_matrix = max(worst_matrix, max(abs(seriesmatrix(2, a, b, x)(:, 2) - ref)));
  end
  assert(worst_sum <= 1.2e-16);
  assert(worst_matrix > 3.6e-9);

  % gaussprob saturates at the stated point; the round trip through gaussquant is -Inf below
  % it, and Octave's own expressions go on.
  x0 = -11.737972567696689;
  assert(gaussprob(x0), 0);
  assert(gaussprob(x0 + eps(x0)) > 4e-32);
  assert(gaussquant(gaussprob(x0)), -Inf);
  assert(-sqrt(2) * erfcinv(2 * (0.5 * erfc(-x0 / sqrt(2)))), x0, 1e-7);

  % gaussquant is not monotone in the lower tail, where erfcinv is.
  p = (7e5:8e5) * 2^-54;
  assert(any(diff(gaussquant(p)) < 0));
  assert(all(diff(-sqrt(2) * erfcinv(2 * p)) >= 0));
end
