function X = scaleout_chunk(k, job, folder)
%SCALEOUT_CHUNK  One chunk of a large batchsolve job, built and solved where it runs.
%
%   X = scaleout_chunk(K, JOB) builds chunk K of the job JOB from K alone and solves it:
%   JOB.size systems of order JOB.n, drawn from the normal generator seeded with
%   JOB.seed + K, each matrix with JOB.n added to its diagonal, solved by batchsolve.
%   X is JOB.size-by-JOB.n. With a vector K the chunks are solved in the order given and
%   their results stacked in that order, so scaleout_chunk(1:C, JOB) is the whole job in
%   one process, and any split of 1:C into ranges, run anywhere, gives the same rows
%   bit for bit.
%   scaleout_chunk(K, JOB, FOLDER) writes the result of each chunk k of K to
%   FOLDER/chunk_k.mat instead (X, with the chunk's index k and the job JOB), for
%   independent processes that share a folder (examples/scaleout.m has the command line,
%   examples/scaleout_slurm.sh runs it as a batch scheduler's job array, and
%   scaleout_combine stacks the files). Each file is written under a temporary name in
%   FOLDER and then renamed, so a chunk_k.mat is always whole: a process killed while
%   writing leaves no chunk_k.mat (only a hidden .chunk_k.*.mat), and a chunk run again
%   replaces its file with the same bits.
%   JOB = [] or no JOB takes the default job, struct('size', 20000, 'n', 4, 'seed', 1);
%   called without arguments it solves chunk 1 of the default job.
%
%   Nothing but K and JOB goes into a chunk: no data is shipped to the process that runs
%   it, and the generator is seeded from the chunk index in every process (a new worker
%   starts unseeded, or with the state of the process it was forked from).
  if nargin < 1
    k = 1;
  end
  if nargin < 2 || isempty(job)
    job = struct('size', 20000, 'n', 4, 'seed', 1);
  end
  if nargin < 3
    X = zeros(0, job.n);
    for c = k(:)'
      X = [X; solve_chunk(c, job)]; %#ok<AGROW> chunks are few and large
    end
  else
    for c = k(:)'
      X = solve_chunk(c, job);
      write_chunk(folder, c, X, job);
    end
    if nargout > 0
      X = [];
    else
      clear X;   % nothing to show at the command line
    end
  end
end

function X = solve_chunk(c, job)
  randn('state', job.seed + c);
  m = job.size;
  n = job.n;
  A = randn(m, n, n);
  B = randn(m, n);
  for j = 1:n
    A(:, j, j) = A(:, j, j) + n;
  end
  X = batchsolve(B, A);
end

function write_chunk(folder, c, X, job)
  % Writes FOLDER/chunk_c.mat whole or not at all: saved under a name of its own in the
  % same folder, then renamed over the final name (a rename within one file system
  % replaces the file in one step).
  [~, tag] = fileparts(tempname());
  part = fullfile(folder, sprintf('.chunk_%d.%s.mat', c, tag));
  final = fullfile(folder, sprintf('chunk_%d.mat', c));
  k = c;
  % Uncompressed: compressing a chunk of doubles took ten times as long and saved 4 %.
  save(part, 'X', 'k', 'job', '-v6');
  if exist('OCTAVE_VERSION', 'builtin')
    [status, msg] = rename(part, final);
    ok = status == 0;
  else
    [ok, msg] = movefile(part, final, 'f');
  end
  if ~ok
    delete(part);
    error('scaleout_chunk: chunk %d could not be stored as %s: %s', c, final, msg);
  end
end
