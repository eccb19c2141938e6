function check_functions(root, folder)
%CHECK_FUNCTIONS  Every plug-in of plugins/LIST is folder/NAME.mex, has its help and gives
%  the exact result of its smoke call.
%  The help must start with the H1 line of plugins/NAME/NAME.m; the smoke call and its
%  result are those of plugins/NAME/interface.txt (see smoke_calls).
  names = listed_plugins(root);
  assert(! isempty(names), 'plugins/LIST names no plug-in');
  calls = smoke_calls(root, names);
  folder = canonicalize_file_name(folder);

  for k = 1:numel(names)
    name = names{k};
    where = which(name);
    if ! strcmp(where, fullfile(folder, [name '.mex']))
      error('%s is "%s", expected %s', name, where, fullfile(folder, [name '.mex']));
    end

    src = strsplit(fileread(fullfile(root, 'plugins', name, [name '.m'])), "\n");
    [text, format] = get_help_text(name);
    lines = strsplit(text, "\n");
    if ! strcmp(format, 'plain text') || ! strcmp(strtrim(lines{1}), strtrim(src{1}(2:end)))
      error('help %s starts with "%s" (%s), expected the H1 line "%s"', ...
            name, lines{1}, format, src{1});
    end
    evalc(['help ' name]);

    row = calls(k, :);
    got = eval(row{2});
    if ! isequal(class(got), class(row{3})) || ! isequal(size(got), size(row{3})) ...
       || ! isequaln(got, row{3})
      error('%s gave %s, expected %s', row{2}, mat2str(got, 17), mat2str(row{3}, 17));
    end
  end
end
