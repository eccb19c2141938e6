function single_system(orders)
%SINGLE_SYSTEM  One large system (m = 1) through batchsolve against A \ b, on one thread:
%   the ratio of the two times, median of three paired rounds, the two alternating in
%   order from round to round. Run with the plug-ins on the path and one thread:
%     OMP_NUM_THREADS=1 OPENBLAS_NUM_THREADS=1 octave-cli --eval \
%       "addpath('build/octave'); addpath('bench/octave'); single_system([1000 2000 5000])"
  if nargin < 1
    orders = [500 1000 2000 3000 5000];
  end
  for n = orders
    rand('seed', n);
    A = rand(n) - 0.5;
    b = rand(n, 1);
    a = reshape(A, 1, []);
    t = zeros(1, 3);
    u = zeros(1, 3);
    for r = 1:3
      if mod(r, 2)
        tic; x = A \ b; t(r) = toc;
        tic; y = batchsolve(b.', a); u(r) = toc;
      else
        tic; y = batchsolve(b.', a); u(r) = toc;
        tic; x = A \ b; t(r) = toc;
      end
    end
    q = u ./ t;
    printf('n = %d: backslash %.3f s, batchsolve %.3f s, ratio %.2f (%.2f to %.2f)\n', n, median(t), ...
           median(u), median(q), min(q), max(q));
  end
end
