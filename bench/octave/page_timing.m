function page_timing(rounds)
%PAGE_TIMING  pagesolve on an n-by-n-by-m stack against what it replaces: batchsolve's own
%  solve of the same systems (already in batch layout), the permute recipe
%  batchsolve(b.', permute(S, [3 1 2])).' and a loop of backslash.
%
%    octave-cli --eval "addpath build/octave bench/octave; page_timing"
%
%  Every round times each contender once, in an order that turns from round to round; each
%  ratio is formed within a round, and the figures are the median (smallest-largest) over
%  the rounds (default 7). The loop of backslash runs over the first 20000 systems of each
%  round and is compared per system. The machine's load average is printed before and after.
  if nargin < 1
    rounds = 7;
  end
  printf('load average before: %s', fileread('/proc/loadavg'));
  printf('%3s %2s %7s %22s %22s %22s %12s\n', 'n', 'k', 'm', 'pagesolve/batchsolve', ...
         'recipe/pagesolve', 'loop of \ /pagesolve', 'pagesolve');
  randn('state', 22);
  for c = [2 1; 4 1; 8 1; 16 1; 32 1; 40 1; 4 2; 2 3; 4 3; 16 3; 40 3]'
    n = c(1);
    k = c(2);
    m = 200000;
    if n >= 16, m = 20000; end
    if n >= 32, m = 5000; end
    S = randn(n, n, m) + repmat(n * eye(n), 1, 1, m);
    b = randn(n, k, m);
    P = permute(S, [3 1 2]);               % batchsolve's layout, made before the timing
    Bq = cell(1, k);
    for q = 1:k
      Bq{q} = reshape(b(:, q, :), n, m).';
    end
    few = min(m, 20000);
    Sf = S(:, :, 1:few);
    bf = b(:, :, 1:few);
    t = zeros(rounds, 4);
    for r = 1:rounds
      for w = circshift(1:4, [0, r - 1])
        switch w
          case 1
            tic; X = pagesolve(S, b); t(r, 1) = toc;
          case 2
            tic;
            for q = 1:k
              Y = batchsolve(Bq{q}, P);
            end
            t(r, 2) = toc;
          case 3
            tic;
            for q = 1:k
              Y = batchsolve(reshape(b(:, q, :), n, m).', permute(S, [3 1 2])).';
            end
            t(r, 3) = toc;
          case 4
            tic;
            Z = zeros(n, k, few);
            for i = 1:few
              Z(:, :, i) = Sf(:, :, i) \ bf(:, :, i);
            end
            t(r, 4) = toc * m / few;
        end
      end
    end
    ratio = [t(:, 1) ./ t(:, 2), t(:, 3) ./ t(:, 1), t(:, 4) ./ t(:, 1)];
    cell_ = @(v) sprintf('%.2f (%.2f-%.2f)', median(v), min(v), max(v));
    printf('%3d %2d %7d %22s %22s %22s %9.2f ms\n', n, k, m, cell_(ratio(:, 1)), cell_(ratio(:, 2)), ...
           cell_(ratio(:, 3)), 1e3 * median(t(:, 1)));
  end
  printf('load average after: %s', fileread('/proc/loadavg'));
end
