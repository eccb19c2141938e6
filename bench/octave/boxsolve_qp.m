function ratios = boxsolve_qp(rounds, forms)
%BOXSOLVE_QP  boxsolve against a loop of Octave's qp on m = 2000 random convex box QPs
%   of dimension n = 4 (minimise 0.5*x'*Q*x - c'*x, Q = R*R' + 0.5*I, bounds [0, 1] with a
%   fifth of them infinite on each side), the goal being boxsolve at least 50 times as
%   fast in the min/max form. In every round both contenders run once, in the opposite
%   order to the round before, and the round's ratio is formed from the two times; the
%   median and the spread of the ratios over the rounds are printed.
%     octave-cli --eval "addpath build/octave bench/octave; boxsolve_qp"
%   boxsolve_qp(ROUNDS, FORMS) sets the number of rounds (default 7) and the forms
%   timed (default {'minmax', 'smooth'}); RATIOS has one column per form.
  if nargin < 1, rounds = 7; end
  if nargin < 2, forms = {'minmax', 'smooth'}; end
  here = fileparts(mfilename('fullpath'));
  if isempty(which('boxsolve'))
    addpath(fullfile(here, '..', '..', 'toolbox'));
  end
  addpath(fullfile(here, '..', '..', 'tests', 'octave'));  % qp_batch, the tests' generator
  randn('seed', 4); rand('seed', 4);
  m = 2000; n = 4;
  [Q, c, xl, xu] = qp_batch(m, n, 0.2);
  fun = @(x) deal(c - sum(Q .* permute(x, [1 3 2]), 3), -Q);
  x0 = 0.5 * ones(m, n);
  opts = optimset('MaxIter', 1000);
  Qs = cell(m, 1);
  for i = 1:m
    Qs{i} = reshape(Q(i, :, :), n, n);
  end
  ratios = zeros(rounds, numel(forms));
  for j = 1:numel(forms)
    [x, ~, flag] = boxsolve(fun, x0, xl, xu, 'Form', forms{j});
    ref = qploop();
    printf('%s: %d of %d flag 1, largest difference to qp %.1g\n', forms{j}, nnz(flag == 1), ...
           m, max(abs(x(:) - ref(:))));
    for r = 1:rounds
      t = zeros(1, 2);
      for k = circshift(1:2, r)
        tic;
        if k == 1
          boxsolve(fun, x0, xl, xu, 'Form', forms{j});
        else
          qploop();
        end
        t(k) = toc;
      end
      ratios(r, j) = t(2) / t(1);
    end
    printf('boxsolve (%s) against a loop of qp, m = %d, n = %d: %.0fx (median of %d rounds, %.0f to %.0f)%s\n', ...
           forms{j}, m, n, median(ratios(:, j)), rounds, min(ratios(:, j)), max(ratios(:, j)), ...
           ifelse(strcmp(forms{j}, 'minmax'), median(ratios(:, j)) >= 50));
  end
  if nargout == 0, clear ratios; end

  function x = qploop()
    x = zeros(m, n);
    for i = 1:m
      x(i, :) = qp(x0(i, :)', Qs{i}, -c(i, :)', [], [], xl(i, :)', xu(i, :)', opts)';
    end
  end
end

function s = ifelse(goal, met)
  s = '';
  if goal
    s = '; goal 50x: not met';
    if met, s = '; goal 50x: met'; end
  end
end
