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

  % The combine takes each chunk exactly once, in chunk order, and names what is missing.
  assert(isequal(scaleout_combine(folder, job, chunks), one));
  result = fullfile(folder, 'result.mat');
  scaleout_combine(folder, job, chunks, result);
  assert(isequal(load(result).X, one));
  % A chunk run again replaces its file: the same rows, nothing counted twice.
  scaleout_chunk(3, job, folder);
  assert(isequal(scaleout_combine(folder, job, chunks), one));
  % A file of a run killed while writing is hidden and never taken.
  copyfile(fullfile(folder, 'chunk_1.mat'), fullfile(folder, '.chunk_2.abc.mat'));
  assert(isequal(scaleout_combine(folder, job, chunks), one));
  % Missing chunks, and chunks written for another chunk or job, are named as the array
  % tasks that run them again; with 2 chunks per task, chunks 3-5 are tasks 2-3.
  other = job;
  other.seed = 8;
  scaleout_chunk(4, other, folder);
  delete(fullfile(folder, 'chunk_5.mat'));
  delete(fullfile(folder, 'chunk_3.mat'));
  expect_message(@() scaleout_combine(folder, job, chunks), ...
                 'chunks 3-5 of 1-6 are missing', 'chunk_4.mat was not written for chunk 4 of this job', ...
                 'array tasks 3-5 (--array=3-5)');
  expect_message(@() scaleout_combine(folder, job, chunks, '', 2), 'array tasks 2-3 (--array=2-3)');
  scaleout_chunk(4, job, folder);
  expect_message(@() scaleout_combine(folder, job, chunks), 'chunks 3,5 of 1-6 are missing', '(--array=3,5)');
  copyfile(fullfile(folder, 'chunk_2.mat'), fullfile(folder, 'chunk_4.mat'));
  expect_message(@() scaleout_combine(folder, job, chunks), 'chunks 3-5 of 1-6', ...
                 'chunk_4.mat was not written for chunk 4');
  scaleout_chunk(3:5, job, folder);
  assert(isequal(scaleout_combine(folder, job, chunks), one));
  % A chunk file under a second name, or one past the job, is refused rather than counted.
  for stray = {'chunk_02.mat', 'chunk_7.mat'}
    copyfile(fullfile(folder, 'chunk_2.mat'), fullfile(folder, stray{1}));
    expect_message(@() scaleout_combine(folder, job, chunks), ['not chunks 1-6 of this job: ' stray{1}]);
    delete(fullfile(folder, stray{1}));
  end
  assert(isequal(scaleout_combine(folder, job, chunks), one));
end

function expect_message(call, varargin)
  % call ends with an error whose message holds each of the given texts.
  try
    call();
  catch err
    for k = 1:numel(varargin)
      assert(! isempty(strfind(err.message, varargin{k})), 'message "%s" lacks "%s"', err.message, varargin{k});
    end
    return;
  end
  error('no error; expected one with "%s"', varargin{1});
end

function remove_folder(folder)
  confirm_recursive_rmdir(false, 'local');
  rmdir(folder, 's');
end
