function X = scaleout_combine(folder, job, chunks, result, per)
%SCALEOUT_COMBINE  The chunk files of a scale-out job, checked and stacked in chunk order.
%
%   X = scaleout_combine(FOLDER, JOB, C) reads FOLDER/chunk_1.mat to chunk_C.mat, as
%   scaleout_chunk(K, JOB, FOLDER) writes them, and stacks their results in chunk order:
%   the rows of scaleout_chunk(1:C, JOB), bit for bit. It first checks that each chunk k of
%   1:C is there exactly once, as a whole file written for chunk k of the job JOB, and that
%   FOLDER holds no other chunk file. Otherwise it ends with an error that names the
%   chunks to run again (missing, unreadable, or written for another chunk or job) as a
%   list of indices and ranges that a batch scheduler's --array option takes
%   (examples/scaleout_slurm.sh), or names the other chunk files, which would be counted
%   twice or belong to another job: remove them, or use a folder of its own for each job.
%   A chunk run again replaces its file, so a re-run adds nothing and loses nothing.
%   scaleout_combine(FOLDER, JOB, C, RESULT) also writes X, JOB and C to the file RESULT
%   (under a temporary name in its folder, then renamed, so RESULT is always whole).
%   scaleout_combine(FOLDER, JOB, C, RESULT, PER) names the tasks of a job array in which
%   task t ran chunks (t-1)*PER+1 to t*PER (PER = 1 when not given: task t ran chunk t).
%   Called without arguments it prints how to call it.
  if nargin == 0
    fprintf('usage: X = scaleout_combine(FOLDER, JOB, C [, RESULT [, PER]])\n');
    return;
  end
  if nargin < 4
    result = '';
  end
  if nargin < 5
    per = 1;
  end
  % Every chunk file of the folder: its index from its name, which must be chunk_K.mat with
  % K in 1:C written without leading zeros, so that no chunk can be found under two names.
  files = dir(fullfile(folder, 'chunk_*.mat'));
  files = files(~[files.isdir]);
  names = {files.name};
  index = zeros(1, numel(names));
  for f = 1:numel(names)
    t = regexp(names{f}, '^chunk_([1-9][0-9]*)\.mat$', 'tokens', 'once');
    if ~isempty(t)
      index(f) = str2double(t{1});
    end
  end
  other = names(index < 1 | index > chunks);
  if ~isempty(other)
    error('scaleout_combine: %s holds chunk files that are not chunks 1-%d of this job: %s', ...
          folder, chunks, strjoin(sort(other), ', '));
  end
  parts = cell(chunks, 1);
  again = false(1, chunks);
  why = {};
  for k = 1:chunks
    file = fullfile(folder, sprintf('chunk_%d.mat', k));
    if ~any(index == k)
      again(k) = true;
      continue;
    end
    try
      s = load(file);
    catch err
      again(k) = true;
      why{end + 1} = sprintf('chunk_%d.mat is unreadable (%s)', k, err.message); %#ok<AGROW>
      continue;
    end
    if ~all(isfield(s, {'X', 'k', 'job'})) || ~isequal(s.k, k) || ~isequal(s.job, job) ...
        || ~isequal(size(s.X), [job.size, job.n])
      again(k) = true;
      why{end + 1} = sprintf('chunk_%d.mat was not written for chunk %d of this job', k, k); %#ok<AGROW>
      continue;
    end
    parts{k} = s.X;
  end
  if any(again)
    tasks = unique(ceil(find(again) / per));
    detail = '';
    if ~isempty(why)
      detail = sprintf(' (%s)', strjoin(why, '; '));
    end
    error(['scaleout_combine: chunks %s of 1-%d are missing from %s or not whole%s; ' ...
           'run them again: array tasks %s (--array=%s)'], ...
          ranges(find(again)), chunks, folder, detail, ranges(tasks), ranges(tasks));
  end
  X = vertcat(parts{:});
  if ~isempty(result)
    write_result(result, X, job, chunks);
  end
  if nargout == 0
    fprintf('%d chunks combined from %s: %d-by-%d result\n', chunks, folder, size(X, 1), size(X, 2));
    clear X;
  end
end

function s = ranges(v)
  % The sorted indices v as a list of indices and ranges: [1 2 3 5 7 8] gives '1-3,5,7-8'.
  s = '';
  i = 1;
  while i <= numel(v)
    j = i;
    while j < numel(v) && v(j + 1) == v(j) + 1
      j = j + 1;
    end
    if j == i
      item = sprintf('%d', v(i));
    else
      item = sprintf('%d-%d', v(i), v(j));
    end
    if isempty(s)
      s = item;
    else
      s = [s ',' item]; %#ok<AGROW>
    end
    i = j + 1;
  end
end

function write_result(file, X, job, chunks)
  % Saved under a name of its own beside FILE, then renamed over it.
  [where, ~] = fileparts(file);
  if isempty(where)
    where = '.';
  end
  [~, tag] = fileparts(tempname());
  part = fullfile(where, sprintf('.result.%s.mat', tag));
  save(part, 'X', 'job', 'chunks', '-v6');   % uncompressed, as the chunk files are
  if exist('OCTAVE_VERSION', 'builtin')
    [status, msg] = rename(part, file);
    ok = status == 0;
  else
    [ok, msg] = movefile(part, file, 'f');
  end
  if ~ok
    delete(part);
    error('scaleout_combine: the result could not be stored as %s: %s', file, msg);
  end
end
