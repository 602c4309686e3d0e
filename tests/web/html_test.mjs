// The page and the site's copy of it are valid HTML, by html-validate's recommended rules: no
// error and no warning.
// Usage: node html_test.mjs PAGE.html...
import { HtmlValidate } from 'html-validate';

const validator = new HtmlValidate({ extends: ['html-validate:recommended'] });
let faults = 0;
for (const path of process.argv.slice(2)) {
  const report = await validator.validateFile(path);
  const messages = report.results.flatMap((result) => result.messages);
  console.log(`${messages.length === 0 ? 'ok  ' : 'FAIL'} ${path}`);
  for (const { line, column, ruleId, message } of messages) {
    console.log(`     ${line}:${column} ${ruleId}: ${message}`);
  }
  faults += messages.length;
}
process.exitCode = faults === 0 ? 0 : 1;
