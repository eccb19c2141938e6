% Scale-out: one large batchsolve job split into chunks that run in several processes.
%
% No function of the library starts threads, so a job larger than one core can take is
% split at the host level. The pattern here: the job is a list of chunk indices; each
% chunk builds its own data from its index (scaleout_chunk.m, beside this file, seeds the
% generator with job.seed + k) and solves it; the parent combines the results in chunk
% order. The same chunk function runs in three ways, with the same bits:
%   1. one process:           X = scaleout_chunk(1:C, job);
%   2. parcellfun workers:    Octave's parallel package (pkg install -forge parallel, or
%                             Debian's octave-parallel), below;
%   3. independent processes: octave-cli over ranges of chunk indices, as a cluster
%                             scheduler's job array or xargs -P runs them, on one machine
%                             or many (the command is printed below; scaleout_slurm.sh,
%                             beside this file, is the job array and the combine job of a
%                             batch scheduler, and scaleout_combine.m checks and stacks
%                             the chunk files).
%
% Run it with the plug-ins on the path, from the top of a checkout:
%   octave-cli -p build/octave examples/scaleout.m
% or, in Octave there: addpath(fullfile(pwd, 'build/octave')); run examples/scaleout.m
% (the example puts its own folder on the path when scaleout_chunk is not found).
%
% Pitfalls, as seen with the parallel package 4.0.1:
% - Pass parcellfun an anonymous function, @(k) scaleout_chunk(k, job). A plain handle to
%   a compiled function (@batchsolve) makes Octave end with a segmentation fault at exit;
%   @(B, A) batchsolve(B, A) does not.
% - Seed inside the chunk, from its index. Workers do not start from a seed of yours, and a
%   chunk must not depend on which worker runs it or in which order.
% - Build the data inside the workers. Shipping it from the parent costs about 2-3 ns per
%   byte, several times batchsolve's own work per byte for small orders, so it loses
%   (the README's Performance section has the figures).
% - Start the workers before the parent holds much memory: their start-up time grows with
%   the size of the parent process.
% - Combine in the parent, in chunk order (as parcellfun returns the results). A reduction
%   done across workers as they finish (the package's CumFunc) adds in the order they
%   finish, which changes from run to run, and so do the last bits of the sum.
% - The package's cluster server (pserver) refuses to run as root, takes no options
%   struct and runs one server per host; for many machines run independent processes
%   over ranges of chunk indices (3. above) instead.

here = fileparts(mfilename('fullpath'));
if isempty(here), here = pwd; end
if isempty(which('scaleout_chunk'))
  addpath(here);
end

% A job large enough for the workers to pay for starting and for sending their results
% back: about a second in one process. (At 8 chunks of 20000 systems of order 4 the
% workers took nearly as long as one process: the results are as large as the right-hand
% sides, and the work per byte is small at order 4.)
job = struct('size', 10000, 'n', 16, 'seed', 1);  % systems per chunk, order, base seed
chunks = 32;
workers = 4;

% 2. parcellfun, first, so that the workers start before the parent holds the result: one
% result per chunk, returned in chunk order; stacked in that order.
have_parallel = ! isempty(pkg('list', 'parallel'));
if have_parallel
  pkg load parallel
  tic;
  parts = parcellfun(workers, @(k) scaleout_chunk(k, job), num2cell(1:chunks), ...
                     'UniformOutput', false, 'VerboseLevel', 0);
  X2 = vertcat(parts{:});
  t2 = toc;
  clear parts;
end

tic;
X1 = scaleout_chunk(1:chunks, job);               % 1. one process
t1 = toc;
printf('%d chunks of %d systems of order %d, in one process: %d-by-%d result in %.2f s\n', ...
       chunks, job.size, job.n, rows(X1), columns(X1), t1);
if have_parallel
  printf('with parcellfun on %d workers: %.2f s (%.1f times as fast), the same bits as one process: %d\n', ...
         workers, t2, t1 / t2, isequal(X2, X1));
else
  printf('The parallel package is not installed: parcellfun skipped (pkg install -forge parallel).\n');
end

% 3. Independent processes, each over a range of chunk indices, writing chunk_K.mat into
% a shared folder (here a new temporary one); scaleout_combine stacks them in chunk order,
% after checking that each is there once. Run from a shell:
mex_dir = fileparts(which('batchsolve'));
per = 8;   % chunks per process
jobtext = sprintf('struct(''size'', %d, ''n'', %d, ''seed'', %d)', job.size, job.n, job.seed);
printf('\nThe same job as independent processes, %d chunks each, 4 at a time:\n', per);
printf(['  d=$(mktemp -d) && seq 1 %d %d | xargs -P 4 -I{} octave-cli --norc --eval ' ...
        '"addpath(''%s'', ''%s''); scaleout_chunk({}:min({}+%d, %d), %s, ''$d'')"\n'], ...
       per, chunks, mex_dir, here, per - 1, chunks, jobtext);
printf('and then, in the same shell:\n');
printf('  octave-cli --norc --eval "addpath(''%s'', ''%s''); X = scaleout_combine(''$d'', %s, %d); size(X)"\n', ...
       mex_dir, here, jobtext, chunks);
