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
%                             or many (the command is printed below).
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

job = struct('size', 20000, 'n', 4, 'seed', 1);   % systems per chunk, order, base seed
chunks = 8;
workers = 4;

X1 = scaleout_chunk(1:chunks, job);               % 1. one process
printf('%d chunks of %d systems of order %d, in one process: %d-by-%d result\n', ...
       chunks, job.size, job.n, rows(X1), columns(X1));

have_parallel = ! isempty(pkg('list', 'parallel'));
if have_parallel
  pkg load parallel
  % 2. parcellfun: one result per chunk, returned in chunk order; stacked in that order.
  parts = parcellfun(workers, @(k) scaleout_chunk(k, job), num2cell(1:chunks), ...
                     'UniformOutput', false, 'VerboseLevel', 0);
  X2 = vertcat(parts{:});
  printf('with parcellfun on %d workers: the same bits as one process: %d\n', workers, isequal(X2, X1));
else
  printf('The parallel package is not installed: parcellfun skipped (pkg install -forge parallel).\n');
end

% 3. Independent processes, each over a range of chunk indices, writing chunk_K.mat into
% a shared folder; the parent (or a last job) stacks them in chunk order. Run from a shell:
here = fileparts(mfilename('fullpath'));
if isempty(here), here = pwd; end
mex_dir = fileparts(which('batchsolve'));
per = 2;   % chunks per process
printf('\nThe same job as independent processes, %d chunks each, 4 at a time:\n', per);
printf(['  mkdir -p out && seq 1 %d %d | xargs -P 4 -I{} octave-cli --norc --eval ' ...
        '"addpath(''%s'', ''%s''); scaleout_chunk({}:min({}+%d, %d), struct(''size'', %d, ''n'', %d, ''seed'', %d), ''out'')"\n'], ...
       per, chunks, mex_dir, here, per - 1, chunks, job.size, job.n, job.seed);
printf('and then, in Octave:\n');
printf('  X = cell2mat(arrayfun(@(k) load(sprintf(''out/chunk_%%d.mat'', k)).X, (1:%d)'', ''UniformOutput'', false));\n', chunks);
