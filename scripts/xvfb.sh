# Sourced: start_xvfb DIR starts a virtual X display on the first display number from
# DISPLAY_FROM (default 90) that no X server holds, and sets $display (":N") and $xvfb (its
# process id; the caller ends it). Xvfb itself refuses a display taken meanwhile: the next one
# is tried. Answers 1 when none could be had, with Xvfb's words in DIR/xvfb.log.
start_xvfb() {
  local dir=$1 from=${DISPLAY_FROM:-90} n
  display="" xvfb=""
  command -v Xvfb >/dev/null || { echo "Xvfb is missing (scripts/setup.sh installs it)" >"$dir/xvfb.log"; return 1; }
  for n in $(seq "$from" $((from + 60))); do
    { [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; } && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$dir/xvfb.log" 2>&1 &
    xvfb=$!
    for _ in $(seq 100); do
      [ -e "/tmp/.X11-unix/X$n" ] && break
      kill -0 "$xvfb" 2>/dev/null || break
      sleep 0.1
    done
    if kill -0 "$xvfb" 2>/dev/null && [ -e "/tmp/.X11-unix/X$n" ]; then
      display=:$n
      return 0
    fi
    wait "$xvfb" 2>/dev/null
    xvfb=""
  done
  return 1
}
