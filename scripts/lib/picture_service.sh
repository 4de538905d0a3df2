# The stand-in picture service on 127.0.0.1:$port for scripts/run and scripts/run-windows:
# one already listening there is used as it is, else one is started and stopped again. The
# sourcing script provides $port, $service (the pid of one it started, or empty) and fail, and
# sources scripts/lib/xdisplay.sh (poll) first.

port_taken() { (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }

# A picture service answers a path of no picture kind with its own 404 page.
is_picture_service() {
  local answer
  answer=$(timeout 10 bash -c "exec 3<>/dev/tcp/127.0.0.1/$port &&
    printf 'GET /scripts-run-probe HTTP/1.0\r\nHost: 127.0.0.1:$port\r\n\r\n' >&3 && cat <&3" 2>/dev/null) || true
  [[ "$answer" == *"No picture here."* ]]
}

# start_picture_service NAME PROGRAM LOG: the service on the port, PROGRAM's output going to
# LOG, or to the terminal for "-"; NAME starts the lines it prints.
start_picture_service() {
  local name=$1 program=$2 log=$3
  if port_taken; then
    is_picture_service || fail "127.0.0.1:$port is taken by something that is not a picture service"
    echo "$name: using the picture service already on 127.0.0.1:$port"
    return
  fi
  if [ "$log" = - ]; then
    "$program" --port "$port" &  # its request lines go to the terminal
  else
    "$program" --port "$port" >"$log" 2>&1 &
  fi
  service=$!
  poll 30 port_taken || fail "the picture service did not start"
  echo "$name: picture service on 127.0.0.1:$port (pid $service)"
}

# stop_picture_service: ends the service that start_picture_service started, if any.
stop_picture_service() {
  [ -n "$service" ] || return 0
  kill -TERM "$service" 2>/dev/null || true
  poll 10 bash -c "! kill -0 $service" || kill -KILL "$service" 2>/dev/null || true
  wait "$service" 2>/dev/null || true
}
