#!/bin/sh
# The nightly job's examples work once the sysop's directory is filled in:
# every crontab line and the service's command run corvane there on
# nightly.cfg and write the report of the day before; the logrotate snippet
# rotates the log and reports the rotated log whole. Posting happens only
# after a good run, a good run mails nothing, and a failed run's console
# lines and a log without sessions reach cron's mail or logrotate's error
# output. The crontab's time is the timer's; logrotate -d
# finds nothing wrong in the snippet, and systemd-analyze, where it exists,
# nothing in the units. The README's nightly section shows the files' lines.
# EXAMPLE_DIR holds the bundled example (CORVANE.CFG and the files it names),
# UNITS_DIR the nightly job's files: examples/ twice in the source tree.
# Usage: nightly_check.sh CORVANE EXAMPLE_DIR UNITS_DIR
set -u

corvane=$1
examples=$2
units=$3
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

work=$(mktemp -d /tmp/corvane-nightly.XXXXXX) || exit 1
trap 'rm -rf "$work"' EXIT
trap 'exit 1' HUP INT TERM
fido=$work/fido

# The bundled log's days have no year; the run's date is fixed, so that the
# day before is its 07 Mar whenever the check runs.
today=2026-03-08

# The placeholders become the scratch directory, the built program on that
# date, the user running the check and a stand-in for the sysop's message
# tool that keeps what it was given, by its full path as the job names it.
fill_in() {
  sed -e "s#/srv/fido#$fido#g" -e "s#/usr/bin/corvane#$corvane --today $today#g" \
    -e "s#/usr/local/bin/post-message#$work/bin/post-message#g" \
    -e "s#^\([[:space:]]*su\) fido fido\$#\1 $(id -un) $(id -gn)#" "$@"
}
mkdir "$work/bin"
cat >"$work/bin/post-message" <<EOF
#!/bin/sh
cp "\$1" "$work/posted.txt"
EOF
chmod +x "$work/bin/post-message"
# cron runs a line with this PATH alone, so a tool it names without its
# path must be in these folders.
cron_path=/usr/bin:/bin

# The sysop's directory: the bundled example, with the nightly job's
# configuration as corvane.cfg and the rotation's as rotated.cfg.
fresh_fido() {
  rm -rf "$fido" "$work/posted.txt"
  mkdir "$fido" &&
    cp "$examples/binkley.log" "$examples/header.txt" "$examples/footer.txt" "$fido/" &&
    cp "$units/nightly.cfg" "$fido/corvane.cfg" && cp "$units/rotated.cfg" "$fido/"
}

# The reports the jobs must write: the day before the run's date, and the
# whole log, which is the bundled example's own report.
mkdir "$work/reference" &&
  cp "$examples/CORVANE.CFG" "$examples/binkley.log" "$examples/header.txt" \
    "$examples/footer.txt" "$units/nightly.cfg" "$work/reference/" || exit 1
(cd "$work/reference" && "$corvane" >/dev/null && mv report.txt whole.txt &&
  "$corvane" -C nightly.cfg --today $today >/dev/null) ||
  { echo "FAIL: corvane on the example" >&2; exit 1; }
expected_day=$work/reference/report.txt
expected_whole=$work/reference/whole.txt
[ "$(grep -c 'Statistics for day' "$expected_day")" = 1 ] &&
  grep -q 'Statistics for day: 07 Mar' "$expected_day" ||
  fail "nightly.cfg does not report the one day before $today"
expected=$expected_day

# Checks the run of one form of the job: $1 names it, $2 says whether it
# posts the report.
check_good_run() {
  if ! cmp -s "$expected" "$fido/report.txt"; then
    fail "$1 did not write the example's report in the sysop's directory"
  elif [ "$2" = posts ] && ! cmp -s "$expected" "$work/posted.txt"; then
    fail "$1 did not post the report"
  elif [ "$2" = keeps ] && [ -e "$work/posted.txt" ]; then
    fail "$1 posted a report though it does not post"
  fi
}

# Commented-out lines are variants to choose from; each must work.
crontab=$units/corvane-nightly.crontab
grep -E '^#?[0-9]' "$crontab" | sed 's/^#//' >"$work/cron.lines"
[ -s "$work/cron.lines" ] || fail "no crontab line in $crontab"
while read -r minute hour _ _ _ command; do
  case $command in
    *post-message*) posting=posts ;;
    *) posting=keeps ;;
  esac
  filled=$(echo "$command" | fill_in)
  # cron starts the command in the user's home, not in the mail directory.
  fresh_fido || exit 1
  (cd "$work" && PATH=$cron_path sh -c "$filled") </dev/null >"$work/mail.txt" 2>&1
  check_good_run "crontab line '$command'" "$posting"
  [ -s "$work/mail.txt" ] && fail "crontab line '$command' mailed after a good run: $(cat "$work/mail.txt")"

  fresh_fido || exit 1
  # A missing header stops the run after the report was created, empty.
  rm "$fido/header.txt"
  (cd "$work" && PATH=$cron_path sh -c "$filled") </dev/null >"$work/mail.txt" 2>&1
  grep -q '! Runtime error: 53' "$work/mail.txt" ||
    fail "crontab line '$command' did not mail the console lines of a failed run"
  [ -e "$work/posted.txt" ] && fail "crontab line '$command' posted after a failed run"

  fresh_fido || exit 1
  # A log that gives no session is said, though the run succeeds.
  printf '+ 05 Mar 21:14:20 BINK Ring\r\n' >"$fido/binkley.log"
  (cd "$work" && PATH=$cron_path sh -c "$filled") </dev/null >"$work/mail.txt" 2>&1
  grep -q 'no session found' "$work/mail.txt" ||
    fail "crontab line '$command' did not mail the warning about a log without sessions"

  calendar=$(sed -n 's/^OnCalendar=//p' "$units/corvane-nightly.timer")
  timer_time=$(printf '*-*-* %02d:%02d:00' "$hour" "$minute")
  [ "$calendar" = "$timer_time" ] ||
    fail "crontab runs at $hour:$minute, the timer at $calendar"
done <"$work/cron.lines"

# The service's commands, as systemd runs them: in the working directory,
# split into words, the post command only after a good start.
service=$units/corvane-nightly.service
directory=$(sed -n 's/^WorkingDirectory=//p' "$service" | fill_in)
start=$(sed -n 's/^ExecStart=//p' "$service" | fill_in)
post=$(sed -n 's/^#\{0,1\}ExecStartPost=//p' "$service" | fill_in)
if [ -z "$directory" ] || [ -z "$start" ] || [ -z "$post" ]; then
  fail "$service lacks WorkingDirectory, ExecStart or the ExecStartPost example"
fi
fresh_fido || exit 1
# shellcheck disable=SC2086
if (cd "$directory" && $start >/dev/null && $post); then
  check_good_run "the service" posts
else
  fail "the service's commands failed in $directory"
fi

# The rotation, first as logrotate -d sees it, then for real with a state
# file of its own: binkley.log.1 is the log as it was, reported whole and
# posted; a failed run posts nothing and makes logrotate fail with the
# console lines.
snippet=$units/corvane.logrotate
fill_in "$snippet" >"$work/corvane.logrotate"
if command -v logrotate >/dev/null 2>&1; then
  fresh_fido || exit 1
  if ! logrotate -d -s "$work/logrotate.state" "$work/corvane.logrotate" >"$work/rotate.txt" 2>&1 ||
    grep -qi 'error' "$work/rotate.txt"; then
    fail "logrotate -d: $(cat "$work/rotate.txt")"
  fi
  grep -q "rotating pattern: $fido/binkley.log" "$work/rotate.txt" ||
    fail "logrotate -d does not rotate the log: $(cat "$work/rotate.txt")"
  cmp -s "$examples/binkley.log" "$fido/binkley.log" || fail "logrotate -d changed the log"

  expected=$expected_whole
  if logrotate -f -s "$work/logrotate.state" "$work/corvane.logrotate" >"$work/rotate.txt" 2>&1; then
    cmp -s "$examples/binkley.log" "$fido/binkley.log.1" ||
      fail "the rotation did not leave the log as binkley.log.1"
    check_good_run "the logrotate snippet" posts
  else
    fail "logrotate on the snippet failed: $(cat "$work/rotate.txt")"
  fi

  fresh_fido || exit 1
  rm "$fido/header.txt" "$work/logrotate.state"
  logrotate -f -s "$work/logrotate.state" "$work/corvane.logrotate" >"$work/rotate.txt" 2>&1 &&
    fail "logrotate succeeded though corvane failed"
  grep -q '! Runtime error: 53' "$work/rotate.txt" ||
    fail "logrotate did not show the console lines of a failed run: $(cat "$work/rotate.txt")"
  [ -e "$work/posted.txt" ] && fail "the logrotate snippet posted after a failed run"
  expected=$expected_day
else
  echo "logrotate not found; the rotation is not checked"
fi

if command -v systemd-analyze >/dev/null 2>&1; then
  mkdir "$work/units"
  fill_in "$service" >"$work/units/corvane-nightly.service"
  cp "$units/corvane-nightly.timer" "$work/units/"
  # The manual page is not installed where systemd looks for it here.
  if ! systemd-analyze verify --man=no "$work/units/corvane-nightly.service" \
    "$work/units/corvane-nightly.timer" >"$work/verify.txt" 2>&1 ||
    grep -q 'corvane-nightly' "$work/verify.txt"; then
    fail "systemd-analyze verify: $(cat "$work/verify.txt")"
  fi
else
  echo "systemd-analyze not found; the units' syntax is not verified"
fi

# The README's nightly section shows the files' own lines: each line of
# its examples (four blanks in) stands in one of the job's files, as it is
# or commented out, and its logrotate block is the snippet without its
# comments. The README is beside the example when installed, one folder up
# in the source tree.
readme=$examples/README.md
[ -f "$readme" ] || readme=$examples/../README.md
if [ -f "$readme" ]; then
  sed -n '/^## Run it every night/,/^## /p' "$readme" >"$work/nightly.md"
  grep '^    [^ #]' "$work/nightly.md" | sed 's/^    //' >"$work/shown.txt"
  cat "$units/corvane-nightly.service" "$units/corvane-nightly.timer" \
    "$units/corvane-nightly.crontab" "$snippet" | sed 's/^#//' >"$work/job-lines.txt"
  while IFS= read -r line; do
    case $line in
      sudo\ * | systemctl\ * | journalctl\ * | corvane\ * | logrotate\ *) continue ;;
    esac
    grep -qxF -- "$line" "$work/job-lines.txt" ||
      fail "the README shows a line that no file of the job holds: $line"
  done <"$work/shown.txt"
  sed -n '/^    \/srv\/fido\/binkley.log {$/,/^    }$/p' "$work/nightly.md" |
    sed 's/^    //' >"$work/shown.logrotate"
  grep -v '^[[:space:]]*#' "$snippet" >"$work/snippet.logrotate"
  cmp -s "$work/shown.logrotate" "$work/snippet.logrotate" ||
    fail "the README's logrotate block is not the snippet: $(diff "$work/shown.logrotate" "$work/snippet.logrotate")"
else
  echo "README.md not found; its nightly section is not compared"
fi

[ "$failures" -eq 0 ] || exit 1
echo "the nightly job works as shipped"
