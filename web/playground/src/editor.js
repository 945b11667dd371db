// The song editor: CodeMirror with line numbers, YAML highlighting, the
// checker's diagnostics (underlined, in the gutter, with their fixes), a
// mark on the lines that a failing load names, and a highlight on the
// entries that sound now.
import { basicSetup, EditorView } from 'codemirror';
import { yaml } from '@codemirror/lang-yaml';
import { isolateHistory } from '@codemirror/commands';
import { lintGutter, setDiagnostics } from '@codemirror/lint';
import { keymap, Decoration, ViewPlugin } from '@codemirror/view';
import { Prec, StateEffect, StateField } from '@codemirror/state';
import { placeOffsets } from './text-places.js';

// Decorations that an effect sets anew and that edits move along.
function decorationsSetBy(effect, build) {
  return StateField.define({
    create: () => Decoration.none,
    update(marks, transaction) {
      for (const each of transaction.effects) {
        if (each.is(effect)) return build(each.value, transaction.state.doc);
      }
      return marks.map(transaction.changes);
    },
    provide: (field) => EditorView.decorations.from(field),
  });
}

// The lines a failing render's load faults name, marked until the next render.
const setFaultLines = StateEffect.define();
const faultLineMark = Decoration.line({ class: 'cm-fault-line' });
const faultLines = decorationsSetBy(setFaultLines, (lines, doc) => Decoration.set(
  [...new Set(lines)]
    .filter((line) => line >= 1 && line <= doc.lines)
    .sort((a, b) => a - b)
    .map((line) => faultLineMark.range(doc.line(line).from))));

// The entries sounding now.
const setSounding = StateEffect.define();
const soundingMark = Decoration.mark({ class: 'cm-sounding' });
const sounding = decorationsSetBy(setSounding, (ranges, doc) => Decoration.set(
  ranges
    .filter(({ from, to }) => from < to && to <= doc.length)
    .sort((a, b) => a.from - b.from)
    .map(({ from, to }) => soundingMark.range(from, to))));

// Lines that hold only a comment, dimmed in presentation mode so the song
// itself stands out; only the lines in view are looked at.
const commentLineMark = Decoration.line({ class: 'cm-comment-line' });
function commentLinesIn(view) {
  const marks = [];
  for (const { from, to } of view.visibleRanges) {
    for (let at = from; at <= to;) {
      const line = view.state.doc.lineAt(at);
      if (/^\s*#/.test(line.text)) marks.push(commentLineMark.range(line.from));
      at = line.to + 1;
    }
  }
  return Decoration.set(marks);
}
const commentLines = ViewPlugin.define((view) => ({
  decorations: commentLinesIn(view),
  update(update) {
    if (update.docChanged || update.viewportChanged) this.decorations = commentLinesIn(update.view);
  },
}), { decorations: (plugin) => plugin.decorations });

export function createEditor(parent, { onRender, onChange }) {
  const view = new EditorView({
    parent,
    extensions: [
      basicSetup,
      yaml(),
      EditorView.lineWrapping,
      EditorView.contentAttributes.of({ 'aria-label': 'Song text' }),
      lintGutter(),
      faultLines,
      sounding,
      commentLines,
      Prec.highest(keymap.of([{ key: 'Mod-Enter', run: () => (onRender(), true) }])),
      EditorView.updateListener.of((update) => {
        if (update.docChanged) onChange(update.changes);
      }),
    ],
  });
  return {
    view,
    text: () => view.state.doc.toString(),
    // After the page's type changes size (presentation mode), so that the
    // gutter's numbers stay beside their lines.
    remeasure: () => view.requestMeasure(),
    setText(text) {
      view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text } });
    },
    // One undoable step of its own, whatever was typed just before.
    replace(from, to, text) {
      view.dispatch({
        changes: { from, to, insert: text },
        annotations: isolateHistory.of('full'),
        userEvent: 'input.replace',
      });
    },
    markFaultLines(lines) {
      view.dispatch({ effects: setFaultLines.of(lines) });
    },
    // `diagnostics`: {from, to, severity, message, fix: {label, text} or null}.
    showDiagnostics(diagnostics, applyFix) {
      const placed = diagnostics.filter(({ from }) => from !== null);
      view.dispatch(setDiagnostics(view.state, placed.map((diagnostic) => ({
        from: diagnostic.from,
        to: diagnostic.to,
        // The editor's lint knows a note as "info".
        severity: diagnostic.severity === 'note' ? 'info' : diagnostic.severity,
        message: diagnostic.message,
        actions: diagnostic.fix ? [{ name: diagnostic.fix.label, apply: () => applyFix(diagnostic) }] : [],
      }))));
    },
    showSounding(ranges) {
      view.dispatch({ effects: setSounding.of(ranges) });
    },
    // Where the checker's lines and columns are in the text as it is now.
    placeOffsets: () => placeOffsets(view.state.doc),
    goToLine(line, column = 0) {
      if (line < 1 || line > view.state.doc.lines) return;
      const { from, to } = view.state.doc.line(line);
      const selection = column > 0 ? { anchor: Math.min(to, from + column - 1) } : { anchor: from, head: to };
      view.dispatch({ selection, scrollIntoView: true });
      view.focus();
    },
  };
}
