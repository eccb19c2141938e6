function c = timingcase(name, kase, nout, calls, plugin, octave, null, slow)
%TIMINGCASE  One case of the Octave timing: a plug-in call, the Octave code it replaces and
%   the null plug-in call that creates the same outputs, each a function handle taking no
%   argument and giving NOUT outputs. CALLS is the number of calls in one timing (enough
%   for a reading well above the clock's resolution). SLOW marks Octave code that loops
%   over problems, left out of the runs that only measure the host's allocator.
  if nargin < 8, slow = false; end
  c = struct('name', name, 'kase', kase, 'nout', nout, 'calls', calls, ...
             'plugin', plugin, 'octave', octave, 'null', null, 'slow', slow);
end
