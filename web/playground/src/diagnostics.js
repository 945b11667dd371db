// The checker's diagnostics as a list under the editor: each names its
// line (a button that goes there), says what is wrong and, where the
// checker suggests a replacement, offers it as a one-click fix.
export function showDiagnosticList(list, count, diagnostics, { onGo, onFix }) {
  list.replaceChildren(...diagnostics.map((diagnostic) => {
    const item = document.createElement('li');
    item.className = diagnostic.severity;
    const go = document.createElement('button');
    go.type = 'button';
    go.className = 'go';
    go.textContent = diagnostic.line > 0 ? `Line ${diagnostic.line}` : 'Song';
    go.setAttribute('aria-label', `${diagnostic.severity} on line ${diagnostic.line}: go there`);
    go.addEventListener('click', () => onGo(diagnostic));
    const text = document.createElement('span');
    text.className = 'text';
    text.textContent = `${diagnostic.severity}: ${diagnostic.message}`;
    item.append(go, text);
    if (diagnostic.fix) {
      const fix = document.createElement('button');
      fix.type = 'button';
      fix.className = 'fix';
      fix.textContent = diagnostic.fix.label;
      fix.addEventListener('click', () => onFix(diagnostic));
      item.append(fix);
    }
    return item;
  }));
  const counts = ['error', 'warning', 'note'].flatMap((severity) => {
    const n = diagnostics.filter((diagnostic) => diagnostic.severity === severity).length;
    return n === 0 ? [] : [`${n} ${severity}${n > 1 ? 's' : ''}`];
  });
  count.textContent = counts.length === 0 ? '(all clear)' : `(${counts.join(', ')})`;
}
