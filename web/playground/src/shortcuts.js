// The page's keys, wherever the focus is: Ctrl+Enter renders; Ctrl+Z and
// Ctrl+Shift+Z (or Ctrl+Y) undo and redo through the editor's history, so
// an edit made on the roll is undone from the roll. Cmd stands for Ctrl on
// macOS. The editor handles them itself while it has the focus.
import { redo, undo } from '@codemirror/commands';

export function setUpShortcuts({ editor, render }) {
  document.addEventListener('keydown', (event) => {
    if (!(event.ctrlKey || event.metaKey) || event.altKey || event.defaultPrevented) return;
    if (editor.view.hasFocus) return;
    const key = event.key.toLowerCase();
    if (key === 'enter') render();
    else if (key === 'z') (event.shiftKey ? redo : undo)(editor.view);
    else if (key === 'y' && !event.shiftKey) redo(editor.view);
    else return;
    event.preventDefault();
  });
}
