function gauss_timing()
%GAUSS_TIMING  gaussprob and gaussquant against the built-in expressions, 10^7 elements.
%
%   From the checkout, after building:
%     octave-cli --eval "addpath build/octave; addpath bench/octave; gauss_timing"
%
%   One run of each on the same array: gaussprob(x) against 0.5*erfc(-x/sqrt(2)) for x
%   uniform over [-12, 12], and gaussquant(p) against -sqrt(2)*erfcinv(2*p) for p uniform
%   over (0, 1). Prints the times and the ratio built-in / plug-in (above 1: the plug-in is
%   faster).
  n = 1e7;
  rand('seed', 5);
  x = (rand(n, 1) - 0.5) * 24;
  p = rand(n, 1);
  gaussprob(x(1:10)); gaussquant(p(1:10));   % load the plug-ins before timing

  tic; a = gaussprob(x); t1 = toc;
  tic; b = 0.5 * erfc(-x / sqrt(2)); t2 = toc;
  printf('gaussprob(x)            %7.3f s   0.5*erfc(-x/sqrt(2))    %7.3f s   ratio %.2f   (max difference %.2g)\n', ...
         t1, t2, t2 / t1, max(abs(a - b)));

  tic; a = gaussquant(p); t1 = toc;
  tic; b = -sqrt(2) * erfcinv(2 * p); t2 = toc;
  printf('gaussquant(p)           %7.3f s   -sqrt(2)*erfcinv(2*p)   %7.3f s   ratio %.2f   (max relative difference %.2g)\n', ...
         t1, t2, t2 / t1, max(abs((a - b) ./ b)));
end
