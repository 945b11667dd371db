// Reading vorlo's log: its entries begin with "YYYY/MM/DD HH:MM:SS "; the
// later lines of an entry carry no date.
const datePrefix = /^\d{4}\/\d{2}\/\d{2} \d{2}:\d{2}:\d{2} /;

// The log as vorlo writes it, from its entries without their date: each
// entry's first line begins with `when` in local time.
export function datedLog(entries, when = new Date()) {
  const two = (n) => String(n).padStart(2, '0');
  const date = `${when.getFullYear()}/${two(when.getMonth() + 1)}/${two(when.getDate())} ` +
    `${two(when.getHours())}:${two(when.getMinutes())}:${two(when.getSeconds())} `;
  return entries.map((entry) => `${date}${entry}\n`).join('');
}

// The log's lines, each saying whether it belongs to a fatal entry.
export function logLines(log, failed) {
  const lines = log.split('\n');
  if (lines.at(-1) === '') lines.pop();
  let lastEntryStart = -1;
  const result = lines.map((text, index) => {
    if (datePrefix.test(text)) lastEntryStart = index;
    return { text, fatal: false };
  });
  // A failed run ends with its one fatal entry.
  if (failed && lastEntryStart >= 0) {
    for (let i = lastEntryStart; i < result.length; ++i) result[i].fatal = true;
  }
  return result;
}
