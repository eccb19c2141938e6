function boxsolve_scale_test()
  % Random convex box QPs (minimise 0.5*x'*Q*x - c'*x, Q = R*R' + 0.5*I, bounds [0, 1]
  % with a fifth of them infinite on each side), 300 per dimension n = 3 and 6, with f
  % and J multiplied by 1e-12 to 1e12 and the starts 0.5 moved by up to 1e9 along random
  % directions (moved into the box where it is bounded). Both forms must solve every
  % problem and match qp to 1e-6 relative; no flag 1 may come with another answer.
  if isempty(which('boxsolve'))
    addpath(fullfile(fileparts(mfilename('fullpath')), '..', '..', 'toolbox'));
  end
  rand('seed', 5); randn('seed', 5);
  opts = optimset('MaxIter', 1000);
  m = 300;
  for n = [3 6]
    [Q, c, xl, xu] = qp_batch(m, n, 0.2);
    ref = zeros(m, n);
    for i = 1:m
      [ref(i, :), ~, info] = qp(zeros(n, 1), squeeze(Q(i, :, :)), -c(i, :)', [], [], ...
                                xl(i, :)', xu(i, :)', opts);
      assert(info.info, 0);
    end
    away = randn(m, n);
    for form = {'minmax', 'smooth'}
      for scale = 10 .^ [-12 -6 0 6 12]
        fun = @(x) deal(scale * (c - sum(Q .* permute(x, [1 3 2]), 3)), -scale * Q);
        for shift = [0 1e3 1e9]
          [x, res, flag] = boxsolve(fun, 0.5 + shift * away, xl, xu, 'Form', form{1});
          good = all(abs(x - ref) <= 1e-6 * max(1, abs(ref)), 2);
          bad = find(flag ~= 1 | ~good);
          if ~isempty(bad)
            error('n = %d, %s, scale %g, shift %g: problem %d (of %d failing) flag %d, res %g', ...
                  n, form{1}, scale, shift, bad(1), numel(bad), flag(bad(1)), res(bad(1)));
          end
        end
      end
    end
  end
  % Multiplying f and J by a positive constant changes no step: the same points, up to
  % the rounding of the products, and the same numbers of steps.
  [Q, c] = deal(Q(1:50, :, :), c(1:50, :));
  [xl, xu] = deal(xl(1:50, :), xu(1:50, :));
  for form = {'minmax', 'smooth'}
    [x1, ~, ~, it1] = boxsolve(@(x) deal(c - sum(Q .* permute(x, [1 3 2]), 3), -Q), ...
                               zeros(50, n), xl, xu, 'Form', form{1});
    [x2, ~, ~, it2] = boxsolve(@(x) deal(2^-40 * (c - sum(Q .* permute(x, [1 3 2]), 3)), -2^-40 * Q), ...
                               zeros(50, n), xl, xu, 'Form', form{1});
    assert(x2, x1);
    assert(it2, it1);
  end
end
