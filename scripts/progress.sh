# Progress lines for long commands, so that none of them is silent for long. Sourced by
# demo.sh and test.sh.
#
#   COMMAND 2>&1 | numplug_progress LOG
# copies COMMAND's output to the file LOG (appended) and shows on the terminal where it has
# got to: the latest step of a CMake build ("[ 45%] building plugins/batchsolve/gathersolve.cc
# (batchsolve_octave)", from make's or ninja's progress lines), at most one line every
# numplug_progress_every seconds, and a line saying it is still at that step when nothing new
# has come for twice that long (a single compilation can take minutes).
numplug_progress_every=10

# The terminal's form of one line of build output, or nothing for a line that is no step.
numplug_progress_step() {
  local l="$1" pct="" rest what target
  if [[ "$l" =~ ^\[\ *([0-9]+)%\]\ (.*)$ ]]; then
    pct="${BASH_REMATCH[1]}" rest="${BASH_REMATCH[2]}"
  elif [[ "$l" =~ ^\[([0-9]+)/([0-9]+)\]\ (.*)$ ]]; then
    pct=$((100 * BASH_REMATCH[1] / BASH_REMATCH[2])) rest="${BASH_REMATCH[3]}"
  else
    return 0
  fi
  # "Building CXX object CMakeFiles/T.dir/path/file.cc.o" names the target T and the source.
  if [[ "$rest" =~ ^Building\ [A-Za-z]+\ object\ (.*/)?CMakeFiles/([^/]+)\.dir/(.*)\.o$ ]]; then
    # The object's path is the target's folder, then the source's path from there, with
    # __ for each step up: bench/ and __/shared/x.cc are shared/x.cc.
    target="${BASH_REMATCH[2]}" what="${BASH_REMATCH[1]}${BASH_REMATCH[3]}"
    while [[ "$what" =~ ^(.*/)?[^/]+/__/(.*)$ ]]; do what="${BASH_REMATCH[1]}${BASH_REMATCH[2]}"; done
    rest="building $what ($target)"
  elif [[ "$rest" =~ ^Linking\ [A-Za-z]+\ [a-z\ ]+\ (.*)$ ]]; then
    rest="linking ${BASH_REMATCH[1]}"
  elif [[ "$rest" =~ ^Built\ target\ (.*)$ ]]; then
    rest="built ${BASH_REMATCH[1]}"
  fi
  printf '[%3d%%] %s' "$pct" "$rest"
}

numplug_progress() {
  local log="$1" line step="" shown="" last=$SECONDS start=$SECONDS rc partial=""
  while :; do
    rc=0
    IFS= read -r -t 2 line || rc=$?
    if [ "$rc" -eq 0 ]; then
      line="$partial$line" partial=""
      printf '%s\n' "$line" >> "$log"
      local s
      s="$(numplug_progress_step "$line")"
      [ -z "$s" ] || step="$s"
    elif [ "$rc" -gt 128 ]; then
      # No whole line within the timeout; keep what came of one.
      partial="$partial$line"
    else
      # The end of the output (its last line may lack a newline).
      partial="$partial$line"
      [ -z "$partial" ] || printf '%s\n' "$partial" >> "$log"
      break
    fi
    local now=$SECONDS
    if [ -n "$step" ] && [ "$step" != "$shown" ] && [ $((now - last)) -ge "$numplug_progress_every" ]; then
      echo "  $step"
      shown="$step" last=$now
    elif [ $((now - last)) -ge $((2 * numplug_progress_every)) ]; then
      if [ -n "$step" ]; then
        echo "  $step (still, $((now - start)) s in)"
      else
        echo "  ... ($((now - start)) s in)"
      fi
      shown="$step" last=$now
    fi
  done
}

#   numplug_test_progress PIDS -- NAME=LOG ...
# While any of the processes PIDS runs, shows every 15 s how many tests each CTest run has
# finished out of its total ("main 120/781"), from the "N/M Test #K: ..." lines of its log.
numplug_test_progress() {
  local pids=() runs=() a
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do pids+=("$1"); shift; done
  [ $# -eq 0 ] || shift
  runs=("$@")
  local last=$SECONDS start=$SECONDS
  while :; do
    local running=0 p
    for p in "${pids[@]}"; do kill -0 "$p" 2> /dev/null && running=1; done
    [ "$running" -eq 1 ] || return 0
    sleep 1
    [ $((SECONDS - last)) -ge 15 ] || continue
    local parts="" name log n
    for a in "${runs[@]}"; do
      name="${a%%=*}" log="${a#*=}"
      n="$(grep -oE '^ *[0-9]+/[0-9]+ Test ' "$log" 2> /dev/null | tail -n 1 | tr -d ' ' || true)"
      n="${n%Test}"
      parts="$parts${parts:+, }$name ${n:-starting}"
    done
    echo "  tests finished ($((SECONDS - start)) s): $parts"
    last=$SECONDS
  done
}
