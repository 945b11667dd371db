// The song editor: CodeMirror with line numbers, YAML highlighting, and a
// mark on the lines that a failing load names.
import { basicSetup, EditorView } from 'codemirror';
import { yaml } from '@codemirror/lang-yaml';
import { keymap, Decoration } from '@codemirror/view';
import { Prec, StateEffect, StateField } from '@codemirror/state';

const setFaultLines = StateEffect.define();
const faultLineMark = Decoration.line({ class: 'cm-fault-line' });

const faultLines = StateField.define({
  create: () => Decoration.none,
  update(marks, transaction) {
    for (const effect of transaction.effects) {
      if (effect.is(setFaultLines)) {
        const doc = transaction.state.doc;
        const starts = [...new Set(effect.value)]
          .filter((line) => line >= 1 && line <= doc.lines)
          .sort((a, b) => a - b)
          .map((line) => faultLineMark.range(doc.line(line).from));
        return Decoration.set(starts);
      }
    }
    // An edit leaves the marks where they were until the next render.
    return marks.map(transaction.changes);
  },
  provide: (field) => EditorView.decorations.from(field),
});

export function createEditor(parent, { onRender, onChange }) {
  const view = new EditorView({
    parent,
    extensions: [
      basicSetup,
      yaml(),
      EditorView.lineWrapping,
      faultLines,
      Prec.highest(keymap.of([{ key: 'Mod-Enter', run: () => (onRender(), true) }])),
      EditorView.updateListener.of((update) => {
        if (update.docChanged) onChange();
      }),
    ],
  });
  return {
    text: () => view.state.doc.toString(),
    setText(text) {
      view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text } });
    },
    markFaultLines(lines) {
      view.dispatch({ effects: setFaultLines.of(lines) });
    },
    goToLine(line) {
      if (line < 1 || line > view.state.doc.lines) return;
      const { from, to } = view.state.doc.line(line);
      view.dispatch({ selection: { anchor: from, head: to }, scrollIntoView: true });
      view.focus();
    },
  };
}
