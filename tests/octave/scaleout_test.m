function scaleout_test()
  % The scale-out example's chunks give the one-process result to the bit however the job
  % is split: in parcellfun workers (Octave's parallel package), and in independent
  % octave-cli processes over ranges of chunk indices run by xargs -P, as the example
  % prints the command.
  root = fullfile(fileparts(mfilename('fullpath')), '..', '..');
  examples = canonicalize_file_name(fullfile(root, 'examples'));
  addpath(examples);
  job = struct('size', 3000, 'n', 5, 'seed', 7);
  chunks = 6;
  one = scaleout_chunk(1:chunks, job);
  assert(size(one), [chunks * job.size, job.n]);
  % Each chunk depends on its index alone: a chunk solved on its own, after others or in
  % another order, is the same rows of the whole.
  assert(scaleout_chunk(4, job), one(3 * job.size + 1:4 * job.size, :));
  assert(vertcat(scaleout_chunk([3 1], job)), one([2 * job.size + 1:3 * job.size, 1:job.size], :));

  assert(! isempty(pkg('list', 'parallel')), 'the parallel package is not installed (scripts/setup.sh installs it)');
  pkg load parallel
  for workers = [2 3]
    parts = parcellfun(workers, @(k) scaleout_chunk(k, job), num2cell(1:chunks), ...
                       'UniformOutput', false, 'VerboseLevel', 0);
    assert(isequal(vertcat(parts{:}), one), 'parcellfun on %d workers differs from one process', workers);
  end

  % Independent processes over the ranges 1-2, 3-4, 5-6, two at a time.
  folder = tempname();
  mkdir(folder);
  cleanup = onCleanup(@() remove_folder(folder));
  octave = fullfile(OCTAVE_HOME(), 'bin', 'octave-cli');
  mex_dir = fileparts(which('batchsolve'));
  call = sprintf(['addpath(''%s'', ''%s''); scaleout_chunk({}:{}+1, struct(''size'', %d, ''n'', %d, ''seed'', %d), ''%s'')'], ...
                 mex_dir, examples, job.size, job.n, job.seed, folder);
  command = sprintf('seq 1 2 %d | xargs -P 2 -I{} "%s" --norc --no-gui --quiet --eval "%s"', chunks, octave, call);
  [status, out] = system(command);
  assert(status, 0, out);
  X = cell2mat(arrayfun(@(k) load(fullfile(folder, sprintf('chunk_%d.mat', k))).X, (1:chunks)', ...
                        'UniformOutput', false));
  assert(isequal(X, one), 'the independent processes differ from one process');
end

function remove_folder(folder)
  confirm_recursive_rmdir(false, 'local');
  rmdir(folder, 's');
end
