#!/usr/bin/env bash
# The real window under a real X window manager on Xvfb, watched from outside as a
# person would see it. Two parts, each on an X server of its own so that they run side by
# side: "frame", centred with the frame counted and a frame that a drag on its corner does
# not resize; "maximise", maximised and restored by the EWMH request with the anchored
# controls following, and still not resized by a drag after that. In both a plain resizable
# window shows that the drag itself works, and closing the window ends the program.
#
# usage: tst_window_manager.sh openbox|xfwm4|icewm frame|maximise PATH/TO/vantile
# Exits 77 (skipped) when Xvfb, the window manager or the X tools are missing.
set -eEuo pipefail

wm=$1
part=$2
app=$3
case $part in frame | maximise) ;; *) echo "unknown part $part"; exit 2 ;; esac
# Whatever ends the script early says where: a step that set -e stops at names itself.
trap 'echo "FAIL ($wm $part): line $LINENO: \"$BASH_COMMAND\" exited with $?"' ERR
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
    echo "FAIL ($wm $part on :${display:-none}): $*"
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

case $wm in openbox | xfwm4 | icewm) ;; *) fail "unknown window manager $wm" ;; esac
# No accessibility bus: nothing here reads it, and its services would outlive the test.
export NO_AT_BRIDGE=1 GTK_A11Y=none QT_ACCESSIBILITY=0
if [ "$wm" = xfwm4 ]; then
    # xfwm4 reads its settings over a session bus of our own (its settings service goes
    # with it).
    dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$work/bus" 4>"$work/bus.pid"
    pids+=("$(cat "$work/bus.pid")")
    DBUS_SESSION_BUS_ADDRESS=$(cat "$work/bus")
    export DBUS_SESSION_BUS_ADDRESS
fi

# start_server FIRST: an X server of our own on the first display from :FIRST to :79
# that Xvfb takes; it refuses one whose lock another holds.
answered() { test -s "$work/ready" || ! kill -0 "$xvfb"; }
start_server() {
    local n
    for ((n = $1; n <= 79; n++)); do
        rm -f "$work/ready"
        Xvfb ":$n" -screen 0 "${screen_w}x${screen_h}x24" -nolisten tcp -displayfd 3 3>"$work/ready" \
            >"$work/xvfb.log" 2>&1 &
        xvfb=$!
        if until_true 50 answered && test -s "$work/ready"; then
            display=$n
            export DISPLAY=":$n"
            return 0
        fi
        kill "$xvfb" 2>/dev/null || true
        wait "$xvfb" 2>/dev/null || true
    done
    return 1
}
supporting() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
up_or_gone() { supporting || ! kill -0 "$wm_pid"; }
# The window manager on $DISPLAY; fails at once if it ends before it states its support.
start_wm() {
    case $wm in
        openbox) openbox --sm-disable >"$work/wm.log" 2>&1 & ;;
        # Its compositor would only slow Xvfb.
        xfwm4) xfwm4 --compositor=off --sm-client-disable >"$work/wm.log" 2>&1 & ;;
        icewm) icewm >"$work/wm.log" 2>&1 & ;;
    esac
    wm_pid=$!
    until_true 100 up_or_gone && kill -0 "$wm_pid" 2>/dev/null
}
# Under heavy load a window manager was once seen to find no X server on the display that
# had just answered: that server is left, and both start again on the next display.
display=
start_server 61 || fail "no free display among :61 to :79"
if ! start_wm; then
    echo "the window manager did not start on :$display: $(cat "$work/wm.log"); once more"
    kill "$wm_pid" "$xvfb" 2>/dev/null || true
    wait "$wm_pid" "$xvfb" 2>/dev/null || true
    start_server $((display + 1)) || fail "no free display among :$((display + 1)) to :79"
    start_wm || { pids+=("$xvfb" "$wm_pid"); fail "the window manager did not start"; }
fi
pids+=("$xvfb" "$wm_pid")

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

# The window manager handles its X events in order: once it has answered a request sent
# after a step, it has handled that step too, and what it did is on the X server. The
# request: the control window put below the others or back, which moves nothing.
control_below() { xprop -id "$control" _NET_WM_STATE | grep -q _NET_WM_STATE_BELOW; }
control_not_below() { ! control_below; }
wm_caught_up() {
    if control_below; then
        wmctrl -i -r "$control" -b remove,below
        until_true 100 control_not_below || fail "the window manager did not answer"
    else
        wmctrl -i -r "$control" -b add,below
        until_true 100 control_below || fail "the window manager did not answer"
    fi
}
# Reads the geometry of window ID until two reads 0.1 s apart agree (at most 5 s).
settled() {
    local rounds=50 before
    read_geometry "$1"
    before="$x $y $w $h"
    while sleep 0.1 && read_geometry "$1" && [ "$x $y $w $h" != "$before" ]; do
        before="$x $y $w $h"
        rounds=$((rounds - 1))
        [ "$rounds" -gt 0 ] || return 1
    done
}

# Presses on the frame's bottom-right corner, a little inside where the border allows,
# and drags it 80 pixels right and down; returns once the window manager has handled the
# release and the window's geometry holds.
drag_corner() {
    read_geometry "$1"
    read_frame "$1" || fb=0 fr=0
    local in_r=$((fr > 2 ? 2 : (fr > 0 ? fr - 1 : 0))) in_b=$((fb > 2 ? 2 : (fb > 0 ? fb - 1 : 0)))
    local cx=$((x + w + fr - 1 - in_r)) cy=$((y + h + fb - 1 - in_b)) moves=() step
    for step in 1 2 3 4 5 6 7 8; do moves+=(mousemove $((cx + step * 10)) $((cy + step * 10)) sleep 0.02); done
    xdotool mousemove "$cx" "$cy"
    wm_caught_up  # it has seen the pointer arrive on the corner
    xdotool mousedown 1 sleep 0.05 "${moves[@]}" mouseup 1
    wm_caught_up
    settled "$1" || fail "window $1 did not come to rest after a drag"
}

# Whether the screen shows colour "r,g,b" at client coordinates X, Y of window ID.
shows() {
    read_geometry "$1"
    [ "$(import -window root -crop "1x1+$((x + $2))+$((y + $3))" -depth 8 txt:- |
        sed -nE '2s/.*\(([0-9]+),([0-9]+),([0-9]+).*/\1,\2,\3/p')" = "$4" ]
}
# Sets win to the first window named NAME, if there is one.
named() { win=$(xdotool search --name "$1" | head -1) && [ -n "$win" ]; }

# The control: a plain window that the window manager lets the user resize. It stays,
# away from the program's window, for wm_caught_up.
xev -geometry 300x200+40+40 -name resizable >/dev/null 2>&1 &
pids+=($!)
until_true 100 named '^resizable$' || fail "the control window did not appear"
control=$win
# A window mapped while the window manager still starts up may be passed over: map it again.
if ! until_true 20 read_frame "$control"; then
    xdotool windowunmap --sync "$control" windowmap "$control"
    until_true 50 read_frame "$control" || fail "the control window was not framed"
fi
read_geometry "$control"
control_w=$w control_h=$h
drag_corner "$control"
until_true 20 larger "$control" "$control_w" "$control_h" || fail "dragging a resizable window's corner did not resize it"

"$app" >"$work/app.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")
until_true 300 named '^ Vantile - Colour LED Line Generator$' || fail "the window did not appear"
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

# Swatch 15 (palette 28, 28, 32) sits at 552, 376 in the client area, anchored right;
# the pane (white) reaches to x 408, anchored on all four sides.
readonly swatch_x=$((552 + 16)) swatch_y=$((376 + 16)) swatch_rgb=28,28,32
readonly pane_right=$((409 - 4)) pane_bottom=$((216 + 329 - 4))
until_true 50 shows "$win" "$swatch_x" $((menu_h + swatch_y)) "$swatch_rgb" || fail "swatch 15 is not at its stored place"

if [ "$part" = frame ]; then
    actions=$(xprop -id "$win" _NET_WM_ALLOWED_ACTIONS)
    for action in _NET_WM_ACTION_MAXIMIZE_HORZ _NET_WM_ACTION_MAXIMIZE_VERT _NET_WM_ACTION_MINIMIZE _NET_WM_ACTION_CLOSE; do
        grep -q "$action" <<<"$actions" || fail "$action is not allowed: $actions"
    done
    drag_corner "$win"
    [ "$w" -eq "$normal_w" ] && [ "$h" -eq "$normal_h" ] || fail "a drag on the frame resized the window to ${w}x$h"
    said="frame ${outer_w}x$outer_h centred at $want_x,$want_y; a drag left it ${w}x$h"
else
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
    [ "$w" -eq "$normal_w" ] && [ "$h" -eq "$normal_h" ] || fail "after restoring, a drag on the frame resized the window to ${w}x$h"
    said="maximised by $dx x $dy and restored at $x,$y"
fi

# Closing through the window manager ends the program with 0.
wmctrl -i -c "$win"
status=0
timeout 10 tail --pid="$app_pid" -s 0.05 -f /dev/null || fail "the program did not end when its window was closed"
wait "$app_pid" || status=$?
[ "$status" -eq 0 ] || { cat "$work/app.log"; fail "the program ended with $status"; }
echo "PASS ($wm $part on :$display): $said"
