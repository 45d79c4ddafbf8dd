# Step results of the test command. Sourced by the test scripts: each step prints one line with
# its counts, and when QUARVELO_SUMMARY names a file (scripts/test sets it) appends them there,
# so that scripts/test can end with one line per step and one for all of them.

# quarvelo_record STEP RUN PASSED FAILED SKIPPED SECONDS [NOTE]
quarvelo_record() {
  local step=$1 run=$2 passed=$3 failed=$4 skipped=$5 seconds=$6 note=${7:-}
  quarvelo_summary_line "$step" "$run" "$passed" "$failed" "$skipped" "$seconds" "$note"
  if [ -n "${QUARVELO_SUMMARY:-}" ]; then
    printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$step" "$run" "$passed" "$failed" "$skipped" \
      "$seconds" "$note" >>"$QUARVELO_SUMMARY"
  fi
}

# The line itself: "native: 195 run, 195 passed, 0 failed (41 s)", skipped cases and a note
# added when there are any.
quarvelo_summary_line() {
  local step=$1 run=$2 passed=$3 failed=$4 skipped=$5 seconds=$6 note=${7:-}
  local extra=""
  [ "$skipped" = 0 ] || extra=", $skipped skipped"
  [ -z "$note" ] || extra="$extra; $note"
  printf '%-9s %4d run, %4d passed, %d failed%s (%d s)\n' "$step:" "$run" "$passed" "$failed" \
    "$extra" "$seconds"
}

# quarvelo_run_ctest BUILD-DIR [CTEST-OPTION...]
# Runs ctest in BUILD-DIR and leaves its counts in ctest_run, ctest_passed, ctest_failed and
# ctest_skipped. Finding no tests is an error, and a run that fails without a failed case
# (ctest itself failing, say) counts as one failed case. Returns ctest's status.
quarvelo_run_ctest() {
  local build=$1
  shift
  local junit status=0
  junit="$(realpath "$build")/ctest-junit.xml"
  rm -f "$junit"
  ctest --test-dir "$build" --no-tests=error --output-on-failure --output-junit "$junit" "$@" \
    </dev/null || status=$?
  read -r ctest_run ctest_passed ctest_failed ctest_skipped \
    < <(python3 scripts/junit_counts.py "$junit")
  if [ "$status" != 0 ] && [ "$ctest_failed" = 0 ]; then
    ctest_failed=1
    ctest_run=$((ctest_run + 1))
  fi
  return "$status"
}

# quarvelo_ctest STEP START BUILD-DIR [CTEST-OPTION...]
# quarvelo_run_ctest, its counts recorded as STEP, timed from START (a $SECONDS value).
quarvelo_ctest() {
  local step=$1 start=$2 status=0
  shift 2
  quarvelo_run_ctest "$@" || status=$?
  quarvelo_record "$step" "$ctest_run" "$ctest_passed" "$ctest_failed" "$ctest_skipped" \
    $((SECONDS - start))
  return "$status"
}
