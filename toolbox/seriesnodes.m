function x = seriesnodes(n, a, b)
%SERIESNODES  Chebyshev nodes of an interval, as a column.
%
%   X = seriesnodes(N, A, B) is the N-by-1 column of the Chebyshev nodes of the first kind
%   on [A, B] (the zeros of T_N carried onto [A, B]), in increasing order:
%     X(k) = (A + B)/2 + (B - A)/2 * z(k),  z(k) = sin(pi * (2*k - 1 - N) / (2*N)),
%   k = 1 ... N, so that z(k) = -cos(pi * (k - 1/2) / N). The nodes are symmetric about
%   the midpoint, and for odd N the middle one is the midpoint itself.
%
%   The values of a function at these nodes give its Chebyshev interpolant through
%   SERIESFIT, in the coefficient layout of SERIESSUM:
%     x = seriesnodes(20, 0, 3);
%     c = seriesfit(exp(x), 0, 3);           % 20 coefficients
%     v = seriessum(c, xq(:), 20, 0, 3);     % the interpolant at the points xq
%   X is a column because SERIESMATRIX and SERIESSUM read one point per row: a row of N
%   points is one point with N coordinates to them (seriesmatrix(N, A, B, X') has one
%   row, built from X(1) alone).
%
%   N is a positive whole number; A and B are finite real scalars (A > B gives the nodes
%   of [B, A] in decreasing order).
%
%   See also SERIESFIT, SERIESSUM, SERIESMATRIX.
%   Also in numplug: BATCHSOLVE, PAGESOLVE, BOXSTEP, BOXCLIP, BOXSMOOTH, GAUSSPROB,
%   GAUSSQUANT, GRAMPACK, TRIFILL, BOXSOLVE; help numplug lists them all.
  if nargin ~= 3
    error('seriesnodes: N, A and B must be given');
  end
  if ~(isnumeric(n) && isreal(n) && isscalar(n) && n >= 1 && n == fix(n) && isfinite(n))
    error('seriesnodes: N must be a positive whole number');
  end
  if ~(isnumeric(a) && isreal(a) && isscalar(a) && isnumeric(b) && isreal(b) && isscalar(b))
    error('seriesnodes: A and B must be real scalars');
  end
  if ~(isfinite(a) && isfinite(b))
    error('seriesnodes: A and B must be finite (the ends of a bounded interval)');
  end
  n = double(n);
  k = (1:n)';
  z = sin(pi * (2 * k - 1 - n) / (2 * n));
  x = (double(a) + double(b)) / 2 + (double(b) - double(a)) / 2 * z;
end

%!test
%! % Increasing, symmetric about the midpoint, the zeros of T_n, the midpoint for odd n.
%! for n = [1 2 5 20]
%!   x = seriesnodes(n, -1, 1);
%!   assert(size(x), [n 1]);
%!   assert(all(diff(x) > 0));
%!   assert(x, -flipud(x));
%!   assert(cos(n * acos(x)), zeros(n, 1), 1e-13);
%! end
%! assert(seriesnodes(5, 2, 6)(3), 4);
%! assert(seriesnodes(1, 2, 6), 4);
%! x = seriesnodes(3, 0, 2);
%! assert(x, 1 + [-sqrt(3)/2; 0; sqrt(3)/2], 1e-15);
%! assert(seriesnodes(4, 3, 1), flipud(seriesnodes(4, 1, 3)), 1e-15);

%!error <N, A and B must be given> seriesnodes(3, 0)
%!error <N must be a positive whole number> seriesnodes(0, 0, 1)
%!error <N must be a positive whole number> seriesnodes(2.5, 0, 1)
%!error <N must be a positive whole number> seriesnodes(Inf, 0, 1)
%!error <A and B must be real scalars> seriesnodes(3, [0 1], 2)
%!error <A and B must be finite> seriesnodes(3, 0, Inf)
%!error <A and B must be finite> seriesnodes(3, -Inf, 1)
%!error <A and B must be finite> seriesnodes(3, NaN, 1)

%!demo
%! % The 8 nodes of [0, 2]: denser towards the ends, which keeps the interpolant's error
%! % small everywhere (equally spaced points would not).
%! x = seriesnodes(8, 0, 2)
%! % As a column they are 8 points; a row would be one point with 8 coordinates.
%! size(seriesmatrix(8, 0, 2, x))
%! size(seriesmatrix(8, 0, 2, x'))
