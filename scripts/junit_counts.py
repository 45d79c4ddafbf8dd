#!/usr/bin/env python3
"""Counts the test cases of JUnit-style XML reports (ctest's --output-junit, GoogleTest's
--gtest_output=xml) and prints "RUN PASSED FAILED SKIPPED" for all the files together.
A case is skipped when it did not run (ctest's notrun or disabled, GoogleTest's skipped or
not run), failed when it has a failure or error, passed otherwise; RUN is PASSED + FAILED.
A file that is missing or cannot be read counts as one failed case, so that a report lost
to a crash never looks like a clean run."""
import sys
import xml.etree.ElementTree as ET


def count(path):
    passed = failed = skipped = 0
    try:
        root = ET.parse(path).getroot()
    except (OSError, ET.ParseError) as error:
        print(f"{path}: {error}", file=sys.stderr)
        return 0, 1, 0
    for case in root.iter("testcase"):
        status = case.get("status", "run")
        result = case.get("result", "completed")
        if case.find("failure") is not None or case.find("error") is not None or status == "fail":
            failed += 1
        elif (status in ("notrun", "disabled") or result in ("skipped", "suppressed")
              or case.find("skipped") is not None):
            skipped += 1
        else:
            passed += 1
    return passed, failed, skipped


def main():
    passed = failed = skipped = 0
    for path in sys.argv[1:]:
        p, f, s = count(path)
        passed, failed, skipped = passed + p, failed + f, skipped + s
    print(passed + failed, passed, failed, skipped)


if __name__ == "__main__":
    main()
