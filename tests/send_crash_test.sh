#!/usr/bin/env bash
# A send killed in the middle loses nobody and sends nobody twice: 20,000 numbers go through
# `mervane-cli send sms` to the standalone sandbox (each request held back a little), the sender
# is killed with SIGKILL halfway, `send status` lists what is open and `send resume` finishes it.
# Then the sandbox's journal must hold every number exactly once, except the numbers listed as
# unknown (at most one batch, at most once), and every accepted batch exactly one record file.
#   send_crash_test.sh MERVANE_CLI MERVANE_SANDBOX SEND_CRASH_USER
# Exit 0 passed, 1 failed, 77 skipped (a program it needs is missing).
set -euo pipefail

cli=${1:-}
sandbox_bin=${2:-}
make_user=${3:-}
readonly total=20000
readonly batch=200         # the batch size of SMS channel 2 (account prefix C03)
readonly delay_ms=30       # per provider request, so that the send takes a few seconds
readonly kill_after=8000   # recipients submitted before the sender is killed

for program in "$cli" "$sandbox_bin" "$make_user"; do
  if [[ -z $program || ! -x $program ]]; then
    echo "SKIP: needs mervane-cli, mervane-sandbox and send_crash_user built (missing: '$program')"
    exit 77
  fi
done
for tool in curl iconv awk; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: needs $tool"
    exit 77
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/mervane_send_crash.XXXXXX")
sandbox_pid=
sender_pid=
cleanup() {
  [[ -n $sender_pid ]] && kill -9 "$sender_pid" 2>/dev/null || true
  if [[ -n $sandbox_pid ]]; then
    kill "$sandbox_pid" 2>/dev/null || true
    wait "$sandbox_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The value of the first "key: value" line of a file.
value() { sed -n "s/^$1: //p" "$2" | head -n1; }

# --- The sandbox: every provider on ports shifted by a random base (retried when one of the
# ports it needs is taken), the control server on any free port. Its log names the ports.
home=$work/home
sandbox_log=$work/sandbox.log
mkdir -p "$work/sandbox-home" "$home/Parameter"
start_sandbox() {
  local base=$((20000 + RANDOM % 34000))
  "$sandbox_bin" --home "$work/sandbox-home" --port-base "$base" --control-port 0 \
    --account demo --password demo --balance 1000000000 2>"$sandbox_log" &
  sandbox_pid=$!
  # The control server is listed after every SMS provider's server.
  for _ in $(seq 1 200); do
    grep -q '^mervane-sandbox: Sandbox/Control on ' "$sandbox_log" && break
    kill -0 "$sandbox_pid" 2>/dev/null || break
    sleep 0.05
  done
  if grep -q '^mervane-sandbox: CGdhttpSMS/SmsServer9000 on ' "$sandbox_log" &&
     grep -q '^mervane-sandbox: Sandbox/Control on ' "$sandbox_log"; then
    return 0
  fi
  kill "$sandbox_pid" 2>/dev/null || true
  wait "$sandbox_pid" 2>/dev/null || true
  sandbox_pid=
  return 1
}
started=
for _ in 1 2 3 4 5; do
  if start_sandbox; then started=1; break; fi
done
[[ -n $started ]] || fail "the sandbox did not start: $(cat "$sandbox_log")"
control="http://127.0.0.1:$(sed -n 's/^mervane-sandbox: Sandbox\/Control on 127\.0\.0\.1://p' "$sandbox_log")"

# --- The program folder: providers.ini naming the sandbox's ports, a list that holds 20,000
# numbers ([电话号码] in GBK), the user "ann" with the SMS account "C03-demo".
sed -n 's/^mervane-sandbox: \([A-Za-z_0-9]*\)\/\([A-Za-z_0-9]*\) on 127\.0\.0\.1:\([0-9]*\)$/\1 \2 \3/p' \
  "$sandbox_log" | grep -v '^Sandbox ' |
  awk '{ if ($1 != section) { printf "[%s]\r\n", $1; section = $1 }
         printf "%s=http://127.0.0.1:%s\r\n", $2, $3 }' >"$home/Parameter/providers.ini"
printf '[\xb5\xe7\xbb\xb0\xba\xc5\xc2\xeb]\r\nMaxSelectPhoneNumber=%d\r\n' "$total" \
  >"$home/Parameter/sysconfig.ini"
"$make_user" "$home" ann pw C03-demo demo || fail "cannot make the user"
printf 'pw\n' >"$work/login.pw"
seq 13800000000 $((13800000000 + total - 1)) >"$work/numbers.txt"
run_cli() { "$cli" --home "$home" --user ann --password-file "$work/login.pw" "$@"; }

curl -sf -X POST --data "provider=CGdhttpSMS&delay=$delay_ms" "$control/fault" >/dev/null ||
  fail "the sandbox refused the delay fault"

# --- The send, killed once it has submitted kill_after recipients.
# (Started directly, not through run_cli: $! must be the sender itself.)
"$cli" --home "$home" --user ann --password-file "$work/login.pw" \
  send sms --to-file "$work/numbers.txt" --text "crash test" --yes \
  >"$work/send.out" 2>"$work/send.err" &
sender_pid=$!
killed=
for _ in $(seq 1 3000); do
  done_count=$(sed -n 's/^progress: \([0-9]*\)\/.*/\1/p' "$work/send.err" | tail -n1)
  if [[ -n $done_count && $done_count -ge $kill_after ]]; then
    kill -9 "$sender_pid" && killed=1
    break
  fi
  kill -0 "$sender_pid" 2>/dev/null || break
  sleep 0.01
done
wait "$sender_pid" 2>/dev/null || true
sender_pid=
[[ -n $killed ]] || fail "the send ended before it could be killed: $(cat "$work/send.out" "$work/send.err")"
echo "killed the sender after ${done_count}/$total"

# --- What the next start finds: an unfinished send, at most one batch unknown.
run_cli send status >"$work/status.out" || fail "send status failed: $(cat "$work/status.out")"
[[ $(value state "$work/status.out") == unfinished ]] ||
  fail "send status after the kill: $(cat "$work/status.out")"
journal=$(value journal "$work/status.out")
[[ -f $journal ]] || fail "send status names no journal: $(cat "$work/status.out")"
unknown=$(value unknown "$work/status.out")
sed -n 's/^unknown-number: //p' "$work/status.out" >"$work/unknown.txt"
(( unknown <= batch )) || fail "$unknown numbers unknown, more than one batch"
(( $(wc -l <"$work/unknown.txt") == unknown )) ||
  fail "unknown: $unknown but $(wc -l <"$work/unknown.txt") unknown-number lines"
echo "after the kill: $(value submitted "$work/status.out") submitted, $unknown unknown," \
  "$(value pending "$work/status.out") pending"

# --- Resuming sends the rest (without the delay) and nothing of what was open.
curl -sf -X POST --data "provider=CGdhttpSMS" "$control/fault" >/dev/null ||
  fail "the sandbox did not clear the fault"
resume_status=0
run_cli send resume --journal "$journal" --yes >"$work/resume.out" 2>"$work/resume.err" ||
  resume_status=$?
# With an unknown batch the send is not complete, which exits 1; anything else is a failure.
expected_status=$(( unknown > 0 ? 1 : 0 ))
(( resume_status == expected_status )) ||
  fail "send resume exited $resume_status (expected $expected_status): $(cat "$work/resume.out" "$work/resume.err")"
[[ $(value pending "$work/resume.out") == 0 ]] ||
  fail "send resume left numbers pending: $(cat "$work/resume.out")"
run_cli send status --journal "$journal" >"$work/final.out"
[[ $(value state "$work/final.out") == done && $(value pending "$work/final.out") == 0 &&
   $(value submitted "$work/final.out") == $((total - unknown)) &&
   $(value unknown "$work/final.out") == "$unknown" ]] ||
  fail "send status after resuming: $(cat "$work/final.out")"

# --- The provider's side: each number of the file exactly once, an unknown one at most once.
curl -sf "$control/journal" >"$work/sandbox-journal.txt" || fail "cannot read the sandbox journal"
awk -F'\t' -v total="$total" -v first=13800000000 '
  FILENAME == ARGV[1] { unknown[$1] = 1; next }
  $2 != "CGdhttpSMS" { printf "submission to %s\n", $2; bad = 1; next }
  { n = split($5, numbers, ","); for (i = 1; i <= n; ++i) seen[numbers[i]]++ }
  END {
    for (i = 0; i < total; ++i) {
      number = sprintf("%.0f", first + i)
      times = seen[number] + 0
      if (times > 1 || (times == 0 && !(number in unknown))) {
        printf "%s reached the provider %d times\n", number, times; bad = 1
      }
      delete seen[number]
    }
    for (number in seen) { printf "%s was never in the list\n", number; bad = 1 }
    exit bad
  }' "$work/unknown.txt" "$work/sandbox-journal.txt" >"$work/numbers-check.txt" ||
  fail "the sandbox journal: $(head -n 20 "$work/numbers-check.txt")"

# --- Every accepted batch (the sandbox's submissions but the unknown one) has exactly one
# record: the records' message ids and numbers against the submissions'.
awk -F'\t' 'FILENAME == ARGV[1] { unknown[$1] = 1; next }
  { split($5, numbers, ","); if (!(numbers[1] in unknown)) print $6 "\t" $5 }' \
  "$work/unknown.txt" "$work/sandbox-journal.txt" | sort >"$work/accepted.txt"
shopt -s nullglob
records=("$home"/SendSMSFile/*)
for record in "${records[@]}"; do
  iconv -f GBK -t UTF-8 "$record" | tr -d '\r' |
    awk '/^\[接收手机\]$/ { getline numbers } /^\[MSGID\]$/ { getline id }
         END { print id "\t" numbers }'
done | sort >"$work/recorded.txt" || fail "cannot read the record files"
if ! diff "$work/accepted.txt" "$work/recorded.txt" >"$work/records.diff"; then
  fail "${#records[@]} record files for $(wc -l <"$work/accepted.txt") accepted batches" \
    "(< accepted without its record, > record without its batch):" \
    "$(cut -c1-120 "$work/records.diff" | head -n 10)"
fi
echo "PASS: $(wc -l <"$work/accepted.txt") accepted batches, ${#records[@]} records," \
  "$unknown unknown numbers, each other number sent exactly once"
