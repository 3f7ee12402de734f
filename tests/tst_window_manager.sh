#!/usr/bin/env bash
# The real window under a real X window manager on Xvfb, watched from outside as a
# person would see it: centred with the frame counted, maximised and restored by the
# EWMH request with the anchored controls following, and a frame that a drag on its
# corner does not resize (a plain resizable window shows that the drag itself works).
#
# usage: tst_window_manager.sh openbox|xfwm4|icewm PATH/TO/vantile
# Exits 77 (skipped) when Xvfb, the window manager or the X tools are missing.
set -eEuo pipefail

wm=$1
app=$2
# Whatever ends the script early says where: a step that set -e stops at names itself.
trap 'echo "FAIL ($wm): line $LINENO: \"$BASH_COMMAND\" exited with $?"' ERR
# The cases watch an X window: a platform inherited from the environment (offscreen,
# wayland) would show none.
export QT_QPA_PLATFORM=xcb
readonly screen_w=1920 screen_h=1080
readonly client_w=616 client_h=548  # the stored client area, the menu bar above it

for tool in Xvfb xdotool xprop xwininfo wmctrl xev import "$wm"; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
[ "$wm" != xfwm4 ] || command -v dbus-daemon >/dev/null || { echo "skipped: no dbus-daemon"; exit 77; }

work=$(mktemp -d)
pids=()
cleanup() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
# The window managers write their settings and caches: into the scratch folder.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" \
    XDG_DATA_HOME="$work/home/.local/share"
mkdir -p "$HOME"

fail() {
    trap - ERR
    echo "FAIL ($wm on :${display:-none}): $*"
    for log in "$work"/*.log; do echo "--- $(basename "$log"):"; cat "$log"; done
    exit 1
}

# until TENTHS COMMAND...: runs COMMAND every 50 ms until it succeeds, at most TENTHS/10 s.
until_true() {
    local rounds=$(($1 * 2))
    shift
    while ! "$@" 2>/dev/null; do
        rounds=$((rounds - 1))
        [ "$rounds" -gt 0 ] || return 1
        sleep 0.05
    done
}

# A display of our own among :61 to :69; Xvfb refuses one whose lock another holds.
display=
for n in 61 62 63 64 65 66 67 68 69; do
    rm -f "$work/ready"
    Xvfb ":$n" -screen 0 "${screen_w}x${screen_h}x24" -nolisten tcp -displayfd 3 3>"$work/ready" \
        >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    answered() { test -s "$work/ready" || ! kill -0 "$xvfb"; }
    if until_true 50 answered && test -s "$work/ready"; then
        display=$n
        pids+=("$xvfb")
        break
    fi
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
done
[ -n "$display" ] || fail "no free display among :61 to :69"
export DISPLAY=":$display"

# No accessibility bus: nothing here reads it, and its services would outlive the test.
export NO_AT_BRIDGE=1 GTK_A11Y=none QT_ACCESSIBILITY=0
case $wm in
    openbox) openbox --sm-disable >"$work/wm.log" 2>&1 & ;;
    # xfwm4 reads its settings over a session bus of our own (its settings service
    # goes with it), and its compositor would only slow Xvfb.
    xfwm4)
        dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$work/bus" 4>"$work/bus.pid"
        pids+=("$(cat "$work/bus.pid")")
        DBUS_SESSION_BUS_ADDRESS=$(cat "$work/bus")
        export DBUS_SESSION_BUS_ADDRESS
        xfwm4 --compositor=off --sm-client-disable >"$work/wm.log" 2>&1 &
        ;;
    icewm) icewm >"$work/wm.log" 2>&1 & ;;
    *) fail "unknown window manager $wm" ;;
esac
pids+=($!)
supporting() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
until_true 100 supporting || fail "the window manager did not start"

# Fields of the client window and its frame, as the X server and the window manager state them.
read_geometry() {
    read -r x y w h < <(xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
        /Width:/ {w = $2} /Height:/ {h = $2} END {print x, y, w, h}')
}
read_frame() {  # left right top bottom
    read -r fl fr ft fb < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed -nE 's/.*= ([0-9]+), ([0-9]+), ([0-9]+), ([0-9]+)$/\1 \2 \3 \4/p')
    [ -n "${fb:-}" ]
}
maximised() { xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_HORZ &&
    xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_VERT; }
not_maximised() { ! xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED; }
sized() { read_geometry "$1" && [ "$w" -eq "$2" ] && [ "$h" -eq "$3" ]; }
larger() { read_geometry "$1" && [ "$w" -gt "$2" ] && [ "$h" -gt "$3" ]; }

# Presses on the frame's bottom-right corner, a little inside where the border allows,
# and drags it 80 pixels right and down.
drag_corner() {
    read_geometry "$1"
    read_frame "$1" || fb=0 fr=0
    local in_r=$((fr > 2 ? 2 : (fr > 0 ? fr - 1 : 0))) in_b=$((fb > 2 ? 2 : (fb > 0 ? fb - 1 : 0)))
    local cx=$((x + w + fr - 1 - in_r)) cy=$((y + h + fb - 1 - in_b))
    xdotool mousemove "$cx" "$cy" sleep 0.2 mousedown 1 sleep 0.2
    for step in 1 2 3 4 5 6 7 8; do xdotool mousemove $((cx + step * 10)) $((cy + step * 10)) sleep 0.03; done
    xdotool mouseup 1 sleep 0.5
}

# Whether the screen shows colour "r,g,b" at client coordinates X, Y of window ID.
shows() {
    read_geometry "$1"
    [ "$(import -window root -crop "1x1+$((x + $2))+$((y + $3))" -depth 8 txt:- |
        sed -nE '2s/.*\(([0-9]+),([0-9]+),([0-9]+).*/\1,\2,\3/p')" = "$4" ]
}

# The control: a plain window that the window manager lets the user resize.
xev -geometry 300x200+40+40 -name resizable >/dev/null 2>&1 &
pids+=($!)
control=$(xdotool search --sync --name '^resizable$' | head -1)
# A window mapped while the window manager still starts up may be passed over: map it again.
if ! until_true 20 read_frame "$control"; then
    xdotool windowunmap --sync "$control" windowmap "$control"
    until_true 50 read_frame "$control" || fail "the control window was not framed"
fi
read_geometry "$control"
control_w=$w control_h=$h
drag_corner "$control"
until_true 20 larger "$control" "$control_w" "$control_h" || fail "dragging a resizable window's corner did not resize it"
kill "${pids[-1]}"

"$app" >"$work/app.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")
win=$(timeout 30 xdotool search --sync --name '^ Vantile - Colour LED Line Generator$' | head -1)
[ -n "$win" ] || fail "the window did not appear"
until_true 50 read_frame "$win" || fail "the window was not framed"
viewable() { xwininfo -id "$1" | grep -q IsViewable; }
until_true 50 viewable "$win" || fail "the window was not mapped"
read_geometry "$win"
menu_h=$((h - client_h))
[ "$w" -eq "$client_w" ] && [ "$menu_h" -gt 0 ] || fail "client ${w}x$h is not $client_w wide with a menu bar over $client_h"

# Centred by the rule, the outer size counting the frame; where the window manager does
# not state its frame before mapping, the program moves there once it is framed.
centred() {
    read_geometry "$win" && read_frame "$win"
    outer_w=$((w + fl + fr)) outer_h=$((h + ft + fb))
    want_x=$(((screen_w - outer_w) / 2)) want_y=$(((screen_h - outer_h) / 2))
    [ $((x - fl)) -eq "$want_x" ] && [ $((y - ft)) -eq "$want_y" ]
}
until_true 30 centred || fail "frame ${outer_w}x$outer_h at $((x - fl)),$((y - ft)), want $want_x,$want_y"
normal_x=$x normal_y=$y normal_w=$w normal_h=$h

actions=$(xprop -id "$win" _NET_WM_ALLOWED_ACTIONS)
for action in _NET_WM_ACTION_MAXIMIZE_HORZ _NET_WM_ACTION_MAXIMIZE_VERT _NET_WM_ACTION_MINIMIZE _NET_WM_ACTION_CLOSE; do
    grep -q "$action" <<<"$actions" || fail "$action is not allowed: $actions"
done

# Swatch 15 (palette 28, 28, 32) sits at 552, 376 in the client area, anchored right;
# the pane (white) reaches to x 408, anchored on all four sides.
readonly swatch_x=$((552 + 16)) swatch_y=$((376 + 16)) swatch_rgb=28,28,32
readonly pane_right=$((409 - 4)) pane_bottom=$((216 + 329 - 4))
until_true 50 shows "$win" "$swatch_x" $((menu_h + swatch_y)) "$swatch_rgb" || fail "swatch 15 is not at its stored place"

drag_corner "$win"
sized "$win" "$normal_w" "$normal_h" || { read_geometry "$win"; fail "a drag on the frame resized the window to ${w}x$h"; }
normal_x=$x normal_y=$y  # some window managers move a frame that they do not resize

wmctrl -i -r "$win" -b add,maximized_vert,maximized_horz
until_true 50 maximised "$win" || fail "the window manager did not maximise the window"
until_true 50 larger "$win" "$normal_w" "$normal_h" || fail "maximised, the window kept its size"
read_geometry "$win"
dx=$((w - normal_w)) dy=$((h - normal_h))
# The anchors follow the new size, then the window repaints.
until_true 50 shows "$win" $((swatch_x + dx)) $((menu_h + swatch_y)) "$swatch_rgb" ||
    fail "maximised by $dx x $dy, swatch 15 did not move right by $dx"
until_true 50 shows "$win" $((pane_right + dx)) $((menu_h + pane_bottom + dy)) 255,255,255 ||
    fail "maximised by $dx x $dy, the pane did not grow to its new corner"

wmctrl -i -r "$win" -b remove,maximized_vert,maximized_horz
until_true 50 not_maximised "$win" || fail "the window manager did not restore the window"
until_true 50 sized "$win" "$normal_w" "$normal_h" || { read_geometry "$win"; fail "restored to ${w}x$h"; }
read_geometry "$win"
[ "$x" -eq "$normal_x" ] && [ "$y" -eq "$normal_y" ] || fail "restored at $x,$y, not back at $normal_x,$normal_y"
until_true 50 shows "$win" "$swatch_x" $((menu_h + swatch_y)) "$swatch_rgb" || fail "restored, swatch 15 is not back"
drag_corner "$win"
sized "$win" "$normal_w" "$normal_h" || fail "after restoring, a drag on the frame resized the window"

# Closing through the window manager ends the program with 0.
wmctrl -i -c "$win"
status=0
timeout 10 tail --pid="$app_pid" -f /dev/null || fail "the program did not end when its window was closed"
wait "$app_pid" || status=$?
[ "$status" -eq 0 ] || { cat "$work/app.log"; fail "the program ended with $status"; }
echo "PASS ($wm on :$display): frame ${outer_w}x$outer_h centred at $want_x,$want_y; maximised by $dx x $dy"
