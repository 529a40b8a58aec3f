// The pass/fail tally of the Windows test scripts: each check prints one
// line, and the script ends with the closing count and an exit code that
// says whether anything failed.
export function checkTally(name) {
  let failures = 0;
  let checks = 0;
  return {
    check(ok, what) {
      checks += 1;
      if (!ok) failures += 1;
      console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
    },
    finish() {
      console.log(`${name}: ${checks - failures} passed, ${failures} failed`);
      process.exit(failures === 0 ? 0 : 1);
    },
  };
}
