# What a killed run left, where the caller runs in namespaces of
# tests/isolate (its own PID namespace, its own /tmp): sourced by the shell
# checks' harness, and by the harness's own test.
#   left      the processes of this PID namespace but its first (isolate's)
#             and this shell, as " PID:NAME": every one was started here,
#             whatever its name or its namespaces. Read by the shell's own
#             builtins, so that the list holds no process of its own but
#             the one subshell that $(left) makes, which it leaves out
#   left_gone the same, given five seconds to go first: the kernel ends a
#             namespace's processes as its first one ends
# shellcheck shell=sh
left() {
  read -r self _ < /proc/self/stat
  for dir in /proc/[0-9]*; do
    pid=${dir#/proc/}
    case $pid in 1 | "$$" | "$self") continue ;; esac
    read -r name 2> /dev/null < "$dir/comm" || continue
    printf ' %s:%s' "$pid" "$name"
  done
}
left_gone() {
  for _ in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 \
           26 27 28 29 30 31 32 33 34 35 36 37 38 39 40 41 42 43 44 45 46 47 \
           48 49 50; do
    [ -n "$(left)" ] || return 0
    sleep 0.1
  done
  left
}
