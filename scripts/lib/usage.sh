# Sourced by the scripts: a script's usage is the comment at its top (the lines after "#!" up
# to the first line that is not a comment).

usage_script=$(realpath "$0")

# usage [STATUS]: prints the usage and exits with STATUS: 0, asked for, to standard output;
# otherwise to standard error.
usage() {
  local status=${1:-0} text
  text=$(awk 'NR == 1 { next } /^#/ { sub(/^# ?/, ""); print; next } { exit }' "$usage_script")
  if [ "$status" -eq 0 ]; then
    printf '%s\n' "$text"
  else
    printf '%s\n' "$text" >&2
  fi
  exit "$status"
}

# wrong_argument ARG: names the argument, then prints the usage and exits with status 2.
wrong_argument() {
  echo "$(basename "$usage_script"): wrong argument: $1" >&2
  usage 2
}

# help_and_no_arguments "$@": the usage for --help; a script that takes no arguments refuses any.
help_and_no_arguments() {
  case "${1:-}" in
    --help | -h) usage 0 ;;
    "") ;;
    *) wrong_argument "$1" ;;
  esac
}

# answer_help "$@": the usage when the first argument is --help or -h.
answer_help() {
  case "${1:-}" in
    --help | -h) usage 0 ;;
  esac
}
