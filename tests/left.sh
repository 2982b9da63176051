# What a killed run left, where the caller runs in namespaces of
# tests/isolate (its own PID namespace, its own /tmp): sourced by the shell
# checks' harness, and by the harness's own test.
#   left      the processes of this PID namespace but its first (isolate's)
#             and this shell, as " PID:NAME": every one was started here,
#             whatever its name or its namespaces. Read by the shell's own
#             builtins, so that the list holds no process of its own but
#             the subshells that $(left) makes, which it leaves out
#   left_gone the same, given five seconds to go first: the kernel ends a
#             namespace's processes as its first one ends. Either fails
#             where it could not look
# shellcheck shell=sh
left() {
  # This shell's own: its subshells, from the one that reads here up to $$.
  read -r pid _ < /proc/self/stat
  mine=" 1 $$ "
  while [ "$pid" != "$$" ] && [ "$pid" -gt 1 ]; do
    mine="$mine$pid "
    up=1
    while read -r key value; do
      [ "$key" != PPid: ] || up=$value
    done < "/proc/$pid/status"
    pid=$up
  done
  for dir in /proc/[0-9]*; do
    pid=${dir#/proc/}
    case $mine in *" $pid "*) continue ;; esac
    read -r name 2> /dev/null < "$dir/comm" || continue
    printf ' %s:%s' "$pid" "$name"
  done
}
left_gone() {
  for _ in $(seq 50); do
    still=$(left) || return
    [ -n "$still" ] || return 0
    sleep 0.1
  done
  printf '%s' "$still"
}
