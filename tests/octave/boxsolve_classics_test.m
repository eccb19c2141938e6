function boxsolve_classics_test()
  % Published complementarity problems, written here from their definitions, from the
  % starts 0, 1, 10 (every component) and 0.5 + j/n (component j): every answer with
  % flag 1 must lie within 1e-8 of a known solution, and each problem is solved from
  % each start except where f is not defined at the start. Each is a nonlinear
  % complementarity problem x >= 0, F(x) >= 0, x'*F(x) = 0, passed as f = -F on
  % [0, Inf).
  if isempty(which('boxsolve'))
    addpath(fullfile(fileparts(mfilename('fullpath')), '..', '..', 'toolbox'));
  end
  starts = {@(n) zeros(1, n), @(n) ones(1, n), @(n) 10 * ones(1, n), @(n) 0.5 + (1:n) / n};
  % name, n, F and its Jacobian, the known solutions (one per row; a function giving
  % the distance to the set where that is not a list), the starts where F is undefined.
  M = [2 1; 1 2];
  q = [-2; -1];
  probs = {
    % Kojima and Shindo: two solutions, the second one degenerate (x3 = 0 and F3 = 0).
    'Kojima-Shindo', 4, @kojimashindo, [1 0 3 0; sqrt(6)/2 0 0 1/2], []
    % Josephy: the same form with other coefficients, the solution (sqrt(6)/2, 0, 0, 1/2).
    'Josephy', 4, @josephy, [sqrt(6)/2 0 0 1/2], []
    % Mathiesen's Walrasian equilibrium (alpha = 0.75, b = (1, 3)): the solutions are
    % the ray (0.75, t, t, 0), t > 0; F divides by x2 and x3 and is undefined at 0.
    'Mathiesen', 4, @mathiesen, @(x) max(abs([x(1) - 0.75, x(2) - x(3), x(4)])) + (x(2) <= 0), 1
    % A linear problem F = M*x + q whose solution (1, 0) has x2 = 0 and F2 = 0: strict
    % complementarity fails there.
    'degenerate LCP', 2, @(x) lcp(x, M, q), [1 0], []
  };
  for n = [4 8 16 32]
    % Murty's problem: M upper triangular, 1 on the diagonal and 2 above, q = -1; the
    % unique solution (0, ..., 0, 1), M being a P-matrix.
    Mn = eye(n) + 2 * triu(ones(n), 1);
    probs(end + 1, :) = {sprintf('Murty, n = %d', n), n, @(x) lcp(x, Mn, -ones(n, 1)), ...
                         [zeros(1, n - 1) 1], []};
  end
  for p = 1:rows(probs)
    [name, n, F, sol, undefined] = probs{p, :};
    for form = {'minmax', 'smooth'}
      for s = 1:numel(starts)
        [x, res, flag] = boxsolve(@(x) negated(F, x), starts{s}(n), 0, Inf, 'Form', form{1});
        if isa(sol, 'function_handle')
          off = sol(x);
        else
          off = min(max(abs(sol - x), [], 2));
        end
        where = sprintf('%s, %s, start %d: flag %d, res %g, %g off', name, form{1}, s, ...
                        flag, res, off);
        if any(s == undefined)
          assert(flag == -2, where);
        else
          assert(flag == 1 && off <= 1e-8, where);
        end
      end
    end
  end
  % Rescaled copies: each problem with one variable in units 1e-9 or 1e9 times the
  % others, or one row of F multiplied by 1e-9 or 1e9, from the same starts (in the new
  % units). No flag 1 may come with another answer; with a row rescaled every start is
  % solved as before, and the starts left unsolved with a variable rescaled are printed.
  for p = 1:rows(probs)
    [name, n, F, sol, undefined] = probs{p, :};
    for j = 1:n
      for e = [1e-9 1e9]
        for what = {'variable', 'equation'}
          v = ones(1, n);
          u = ones(1, n);
          if strcmp(what{1}, 'variable'), v(j) = e; else, u(j) = e; end
          g = @(y) rescaled(F, y, v, u);
          for form = {'minmax', 'smooth'}
            x0 = cell2mat(cellfun(@(s) s(n), starts', 'UniformOutput', false)) ./ v;
            [y, ~, flag] = boxsolve(g, x0, 0, Inf, 'Form', form{1});
            x = y .* v;
            off = zeros(rows(x), 1);
            for s = 1:rows(x)
              if isa(sol, 'function_handle')
                off(s) = sol(x(s, :));
              else
                off(s) = min(max(abs(sol - x(s, :)), [], 2));
              end
            end
            where = sprintf('%s, %s %d times %g, %s: flags %s', name, what{1}, j, e, form{1}, ...
                            mat2str(flag'));
            assert(all(off(flag == 1) <= 1e-8), [where, ' off ', mat2str(off', 3)]);
            defined = true(rows(x), 1);
            defined(undefined) = false;
            if strcmp(what{1}, 'equation')
              assert(all(flag(defined) == 1), where);
            elseif any(flag(defined) ~= 1)
              printf('%s\n', where);
            end
          end
        end
      end
    end
  end

  % Both Kojima-Shindo solutions are reached, the four starts solved as one batch.
  sol = [1 0 3 0; sqrt(6)/2 0 0 1/2];
  x0 = cell2mat(cellfun(@(s) s(4), starts', 'UniformOutput', false));
  for form = {'minmax', 'smooth'}
    [x, ~, flag] = boxsolve(@(x) negated(@kojimashindo, x), x0, 0, Inf, 'Form', form{1});
    assert(flag, ones(4, 1));
    which = [max(abs(x - sol(1, :)), [], 2), max(abs(x - sol(2, :)), [], 2)] <= 1e-8;
    assert(all(any(which, 2)) && all(any(which, 1)), form{1});
  end
end

function [f, J] = rescaled(F, y, v, u)
  % -F at x = y.*v with its rows multiplied by u, and the Jacobian with respect to y.
  [f, J] = F(y .* v);
  f = -f .* u;
  J = -J .* u .* reshape(v, 1, 1, numel(v));
end

function [f, J] = negated(F, x)
  [f, J] = F(x);
  f = -f;
  J = -J;
end

function [F, J] = kojimashindo(x)
  [F, J] = ksform(x, [10 2], [9 -9]);
end

function [F, J] = josephy(x)
  [F, J] = ksform(x, [3 2], [3 -1]);
end

function [F, J] = ksform(x, a, b)
  % F1 = 3x1^2 + 2x1x2 + 2x2^2 + x3 + 3x4 - 6
  % F2 = 2x1^2 + x1 + x2^2 + a1*x3 + a2*x4 - 2
  % F3 = 3x1^2 + x1x2 + 2x2^2 + 2x3 + b1*x4 + b2
  % F4 = x1^2 + 3x2^2 + 2x3 + 3x4 - 3
  x1 = x(:, 1); x2 = x(:, 2); x3 = x(:, 3); x4 = x(:, 4);
  o = ones(rows(x), 1);
  F = [3*x1.^2 + 2*x1.*x2 + 2*x2.^2 + x3 + 3*x4 - 6, ...
       2*x1.^2 + x1 + x2.^2 + a(1)*x3 + a(2)*x4 - 2, ...
       3*x1.^2 + x1.*x2 + 2*x2.^2 + 2*x3 + b(1)*x4 + b(2), ...
       x1.^2 + 3*x2.^2 + 2*x3 + 3*x4 - 3];
  J = zeros(rows(x), 4, 4);
  J(:, 1, :) = [6*x1 + 2*x2, 2*x1 + 4*x2, o, 3*o];
  J(:, 2, :) = [4*x1 + 1, 2*x2, a(1)*o, a(2)*o];
  J(:, 3, :) = [6*x1 + x2, x1 + 4*x2, 2*o, b(1)*o];
  J(:, 4, :) = [2*x1, 6*x2, 2*o, 3*o];
end

function [F, J] = mathiesen(x)
  % F1 = -x2 + x3 + x4, F2 = x1 - alpha*(b2*x3 + b3*x4)/x2,
  % F3 = b2 - x1 - (1 - alpha)*(b2*x3 + b3*x4)/x3, F4 = b3 - x1.
  a = 0.75; b2 = 1; b3 = 3;
  x1 = x(:, 1); x2 = x(:, 2); x3 = x(:, 3); x4 = x(:, 4);
  o = ones(rows(x), 1); z = zeros(rows(x), 1);
  I = b2 * x3 + b3 * x4;
  F = [-x2 + x3 + x4, x1 - a * I ./ x2, b2 - x1 - (1 - a) * I ./ x3, b3 - x1];
  J = zeros(rows(x), 4, 4);
  J(:, 1, :) = [z, -o, o, o];
  J(:, 2, :) = [o, a * I ./ x2.^2, -a * b2 ./ x2, -a * b3 ./ x2];
  J(:, 3, :) = [-o, z, -(1 - a) * (b2 ./ x3 - I ./ x3.^2), -(1 - a) * b3 ./ x3];
  J(:, 4, :) = [-o, z, z, z];
end

function [F, J] = lcp(x, M, q)
  F = x * M' + q';
  J = repmat(reshape(M, [1 size(M)]), rows(x), 1);
end
