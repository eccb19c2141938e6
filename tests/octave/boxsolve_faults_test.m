function boxsolve_faults_test()
  % boxsolve's flag 1 against faults of its stopping rule and of its directions, in both
  % forms, from a start near the solution and one far from it, with one variable or one
  % equation rescaled by 1e-9 ... 1e9: every flag 1 must be a solution, checked here
  % independently of boxsolve (against a known solution or a residual of our own), and
  % every problem that has a solution must end with flag 1.
  if isempty(which('boxsolve'))
    addpath(fullfile(fileparts(mfilename('fullpath')), '..', '..', 'toolbox'));
  end
  rand('seed', 29); randn('seed', 29);
  forms = {'minmax', 'smooth'};

  % One table: name, FUN, X0 (near; far), XL, XU, the solution ([] for none: no flag 1).
  M = [1.23346595695303 -0.2111668654697299; -0.2111668654697299 0.036151338284570948];
  q = [-6.5025082588146814 1.113216201034736];
  cube = @(B) @(x) deal([1 - x(:, 1) .^ 3, zeros(rows(x), 1)], ...
                        reshape([-3 * x(:, 1) .^ 2, zeros(rows(x), 3)], rows(x), 2, 2));
  steep = @(c) @(x) deal([0.5 - c * x(:, 2), -ones(rows(x), 1)], ...
                         reshape([0, 0, -c, 0] .* ones(rows(x), 1), rows(x), 2, 2));
  hs4 = @(x) deal([-(x(:, 1) + 1) .^ 2, -ones(rows(x), 1)], ...
                  reshape([-2 * (x(:, 1) + 1), zeros(rows(x), 3)], rows(x), 2, 2));
  cases = {
    % A variable fixed at 1e9 or 1e12, or bounded there, must not loosen the test on x1.
    'x2 fixed at 1e9',       cube(1e9), [0.5 1e9; 40 1e9], [-Inf 1e9], [Inf 1e9], [1 1e9]
    'x2 fixed at 1e12',      cube(1e12), [0.5 1e12; 40 1e12], [-Inf 1e12], [Inf 1e12], [1 1e12]
    'x2 at its bound 1e9',   @(x) deal([1 - x(:, 1) .^ 3, -ones(rows(x), 1)], reshape([-3 * x(:, 1) .^ 2, zeros(rows(x), 3)], rows(x), 2, 2)), ...
                             [0.5 1e9; 40 2e9], [-Inf 1e9], [Inf Inf], [1 1e9]
    % A large coefficient on a variable held at its bound, exactly singular: no solution.
    'singular, 1e6',         steep(1e6), [0 0; 1e3 1], [-Inf 0], [Inf 1], []
    'singular, 1e12',        steep(1e12), [0 0; 1e3 1], [-Inf 0], [Inf 1], []
    % A constant f (zero Jacobian row) reaches its bound at once, however far.
    'constant f',            @(x) deal(-ones(size(x)), zeros(size(x))), [100; 1e6], 0, Inf, 0
    'Hock-Schittkowski 4',   hs4, [1.125 0.125; 1.125 100], [1 0], [Inf Inf], [1 0]
    % A monotone LCP with a line of solutions: a point of it, at residual 1e-16, is one.
    'non-unique LCP',        @(x) deal(-(x * M.' + q), repmat(reshape(-M, 1, 2, 2), rows(x), 1)), ...
                             [4.9481978501977517 3.9843382546819468; 1e3 1e3], [-Inf 5.5], [6.375 Inf], 'lcp'
  };
  for k = 1:rows(cases)
    [name, fun, x0, lo, hi, sol] = cases{k, :};
    for form = forms
      [x, res, flag] = boxsolve(fun, x0, lo, hi, 'Form', form{1});
      where = sprintf('%s, %s: flags %s', name, form{1}, mat2str(flag'));
      if isempty(sol)
        assert(all(flag ~= 1), where);
      elseif ischar(sol)
        assert(all(flag == 1), where);
        assert(lcpresidual(x, M, q, lo, hi) <= 1e-12, where);
      else
        assert(all(flag == 1), where);
        assert(x, repmat(sol, rows(x), 1), 1e-10 * max(1, abs(sol)));
      end
    end
  end

  % Random convex box QPs with one variable, or one equation, rescaled by 1e-9 ... 1e9,
  % from starts near and far: every problem solved with flag 1, within 1e-6 relative
  % (per component, in its own units) of qp's answer for the rescaled problem.
  m = 200; n = 4;
  [Q, c, xl, xu] = qp_batch(m, n, 0.2);
  opts = optimset('MaxIter', 1000);
  ref = zeros(m, n);
  for i = 1:m
    ref(i, :) = qp(zeros(n, 1), squeeze(Q(i, :, :)), -c(i, :)', [], [], xl(i, :)', xu(i, :)', opts)';
  end
  away = randn(m, n);
  for p = [-9 -3 3 9]
    for what = {'variable', 'equation'}
      % Variable 2 in units of 10^-p: x2 = 10^p * y2 (f and its bounds follow); or
      % equation 3 multiplied by 10^p.
      v = ones(1, n);
      e = ones(1, n);
      if strcmp(what{1}, 'variable'), v(2) = 10 ^ p; else, e(3) = 10 ^ p; end
      fun = @(y) deal(e .* (c - sum(Q .* permute(y .* v, [1 3 2]), 3)), ...
                      -Q .* e .* reshape(v, 1, 1, n));
      want = ref ./ v;
      for form = forms
        for start = [0 1e3]
          [y, res, flag] = boxsolve(fun, (0.5 + start * away) ./ v, xl ./ v, xu ./ v, 'Form', form{1});
          off = abs(y - want) ./ max(abs(want), 1 ./ v);
          where = sprintf('%s %d scaled 1e%d, %s, start %g', what{1}, 2 + (what{1}(1) == 'e'), ...
                          p, form{1}, start);
          assert(~any(flag == 1 & any(off > 1e-6, 2)), [where ': a wrong flag 1']);
          unsolved = nnz(flag ~= 1);
          assert(unsolved == 0, sprintf('%s: %d unsolved', where, unsolved));
        end
      end
    end
  end

  % A rescaled copy of a published problem: Kojima-Shindo with x2 in units of 1e-9 and
  % 1e9; every flag 1 within 1e-8 of a known solution (unsolved starts are printed).
  ks = [1 0 3 0; sqrt(6)/2 0 0 1/2];
  for p = [-9 9]
    v = [1 10 ^ p 1 1];
    [x, ~, flag] = boxsolve(@(y) kojimashindo(y .* v, v), [1 1 1 1; 0.75 1 1.25 1.5] ./ v, 0, Inf);
    x = x .* v;
    near = min(max(abs(x - ks(1, :)), [], 2), max(abs(x - ks(2, :)), [], 2));
    assert(all(near(flag == 1) <= 1e-8), sprintf('Kojima-Shindo, x2 scaled 1e%d', p));
    printf('Kojima-Shindo, x2 scaled 1e%d: flags %s\n', p, mat2str(flag'));
  end

  % A Nash-Cournot equilibrium of five firms (Murphy, Sherali and Soyster), with its
  % published solution; then firm 4's output in units of 1e-6 and of 1e6.
  sol = [15.4293 12.4986 9.6635 7.1651 5.1326];
  for s = [1 1e6 1e-6]
    v = [1 1 1 s 1];
    for form = forms
      [x, ~, flag] = boxsolve(@(y) cournot(y .* v, v), [10 10 10 10 10; 1 1 1 1 1] ./ v, 0, Inf, ...
                              'Form', form{1});
      where = sprintf('Cournot, firm 4 in units of %g, %s: flags %s', s, form{1}, mat2str(flag'));
      assert(all(max(abs(x(flag == 1, :) .* v - sol), [], 2) <= 1e-4), where);
      assert(all(flag == 1), where);
    end
  end

  % An obstacle problem on a grid of 60 points: -u'' = -10 on (0, 1), u(0) = u(1) = 0,
  % u >= a parabolic obstacle; against qp on the same grid.
  N = 60;
  h = 1 / (N + 1);
  t = (1:N) * h;
  A = (2 * eye(N) - diag(ones(N - 1, 1), 1) - diag(ones(N - 1, 1), -1)) / h ^ 2;
  b = -10 * ones(N, 1);
  psi = 0.2 - 2 * (t - 0.5) .^ 2;
  want = qp(max(psi', 0), A, -b, [], [], psi', [], opts)';
  for form = forms
    [u, ~, flag] = boxsolve(@(u) deal(b' - u * A, reshape(-A, 1, N, N)), zeros(1, N), psi, Inf, ...
                            'Form', form{1});
    assert(flag == 1, form{1});
    assert(u, want, 1e-8);
  end

  % Ill-conditioned convex QPs (condition 1e8 to 1e12, n = 6, a fifth of the bounds
  % infinite on each side): no wrong flag 1, by a residual computed here; the problems
  % left unsolved (their solutions lie far out, up to 1e6 and more, along a valley
  % where the merit hardly falls) are counted and printed, the help gives the figures.
  m = 100; n = 6;
  for kappa = [1e8 1e10 1e12]
    Q = zeros(m, n, n);
    for i = 1:m
      [U, ~] = qr(randn(n));
      Q(i, :, :) = U * diag(logspace(0, -log10(kappa), n)) * U';
    end
    c = randn(m, n);
    xl = zeros(m, n);
    xu = ones(m, n);
    xl(rand(m, n) < 0.2) = -Inf;
    xu(rand(m, n) < 0.2) = Inf;
    fun = @(x) deal(c - sum(Q .* permute(x, [1 3 2]), 3), -Q);
    for form = forms
      [x, ~, flag] = boxsolve(fun, 0.5 * ones(m, n), xl, xu, 'Form', form{1});
      e = zeros(m, 1);
      for i = 1:m
        e(i) = lcpresidual(x(i, :), squeeze(Q(i, :, :)), -c(i, :), xl(i, :), xu(i, :));
      end
      assert(all(e(flag == 1) <= 1e-10), sprintf('condition %g, %s: a wrong flag 1', kappa, form{1}));
      printf('ill-conditioned QPs, condition %g, %s: %d of %d unsolved\n', kappa, form{1}, ...
             nnz(flag ~= 1), m);
    end
  end

  % Random monotone LCPs with rank-deficient M and many solutions, mixed bounds: all
  % solved, each answer checked by a residual computed here.
  for n = [20 40]
    m = 40;
    x = zeros(m, n);
    flag = zeros(m, 1);
    for i = 1:m
      B = randn(n, n / 2);
      Mi = B * B';
      z = randn(1, n);
      lo = -Inf(1, n);
      hi = Inf(1, n);
      lo(rand(1, n) < 0.5) = -1;
      hi(rand(1, n) < 0.5) = 1;
      z = min(max(z, lo), hi);
      qi = -z * Mi';                 % z solves it (f = 0 there), among many others
      [x(i, :), ~, flag(i)] = boxsolve(@(x) deal(-(x * Mi' + qi), reshape(-Mi, 1, n, n)), ...
                                       zeros(1, n), lo, hi);
      assert(flag(i) == 1 && lcpresidual(x(i, :), Mi, qi, lo, hi) <= 1e-10, ...
             sprintf('rank-deficient LCP, n = %d, problem %d: flag %d', n, i, flag(i)));
    end
  end

  % Random monotone NCPs (F = M*x + q + 0.1*x.^3, M + M' positive semidefinite) with
  % one variable fixed at 1e9: every one solved, each answer checked here relative to
  % the size of the terms of its row.
  m = 200; n = 6;
  M = zeros(m, n, n);
  for i = 1:m
    B = randn(n);
    M(i, :, :) = B * B' / n + 0.1 * (B - B');
  end
  q = randn(m, n);
  lo = zeros(m, n);
  hi = Inf(m, n);
  lo(:, 3) = 1e9;
  hi(:, 3) = 1e9;
  I = reshape(eye(n), 1, n, n);
  fun = @(x) deal(-(sum(M .* permute(x, [1 3 2]), 3) + q + 0.1 * x .^ 3), ...
                  -(M + 0.3 * reshape(x .^ 2, m, 1, n) .* I));
  for form = forms
    [x, ~, flag] = boxsolve(fun, ones(m, n), lo, hi, 'Form', form{1});
    F = sum(M .* permute(x, [1 3 2]), 3) + q + 0.1 * x .^ 3;
    terms = sum(abs(M) .* permute(abs(x), [1 3 2]), 3) + abs(q) + 0.1 * abs(x) .^ 3;
    r = x - max(x - F ./ terms .* max(abs(x), 1), lo);
    r(:, 3) = 0;
    e = max(abs(r) ./ max(abs(x), 1), [], 2);
    assert(all(flag == 1) && all(e <= 1e-10), sprintf('NCPs with x3 fixed at 1e9, %s', form{1}));
  end
end

function e = lcpresidual(x, M, q, lo, hi)
  % The natural residual of f = -(M*x + q) on [lo, hi], component by component
  % relative to the size of the terms of that row (|M|*|x| + |q|) and of x.
  F = x * M.' + q;
  size_ = abs(x) * abs(M).' + abs(q);
  r = x - min(max(x - F ./ max(size_, realmin) .* max(abs(x), 1), lo), hi);
  e = max(abs(r) ./ max(abs(x), 1), [], 2);
end

function [f, J] = kojimashindo(x, v)
  % -F of Kojima and Shindo's problem at x, the Jacobian with respect to x ./ v.
  x1 = x(:, 1); x2 = x(:, 2); x3 = x(:, 3); x4 = x(:, 4);
  o = ones(rows(x), 1);
  f = -[3*x1.^2 + 2*x1.*x2 + 2*x2.^2 + x3 + 3*x4 - 6, 2*x1.^2 + x1 + x2.^2 + 10*x3 + 2*x4 - 2, ...
        3*x1.^2 + x1.*x2 + 2*x2.^2 + 2*x3 + 9*x4 - 9, x1.^2 + 3*x2.^2 + 2*x3 + 3*x4 - 3];
  J = zeros(rows(x), 4, 4);
  J(:, 1, :) = [6*x1 + 2*x2, 2*x1 + 4*x2, o, 3*o];
  J(:, 2, :) = [4*x1 + 1, 2*x2, 10*o, 2*o];
  J(:, 3, :) = [6*x1 + x2, x1 + 4*x2, 2*o, 9*o];
  J(:, 4, :) = [2*x1, 6*x2, 2*o, 3*o];
  J = -J .* reshape(v, 1, 1, 4);
end

function [f, J] = cournot(x, v)
  % -F of the five-firm Cournot problem: F(i) = C_i'(x_i) - p(Q) - x_i*p'(Q), with
  % p(Q) = 5000^(1/g) Q^(-1/g), g = 1.1, C_i'(x) = c_i + (L*x)^(1/b_i), L = 5; the
  % Jacobian with respect to x ./ v.
  c = [10 8 6 4 2];  b = [1.2 1.1 1 0.9 0.8];  g = 1.1;  L = 5;
  [m, n] = size(x);
  Qt = sum(x, 2);
  p = 5000 ^ (1 / g) * Qt .^ (-1 / g);
  dp = -p ./ (g * Qt);
  ddp = -dp * (1 / g + 1) ./ Qt;
  F = c + (L * x) .^ (1 ./ b) - p - x .* dp;
  J = zeros(m, n, n);
  for i = 1:n
    for k = 1:n
      J(:, i, k) = -dp - x(:, i) .* ddp - (i == k) * dp;
      if i == k
        J(:, i, k) = J(:, i, k) + (1 / b(i)) * (L * x(:, i)) .^ (1 / b(i) - 1) * L;
      end
    end
  end
  f = -F;
  J = -J .* reshape(v, 1, 1, n);
end
