// The page's two modes beside the song: presentation (large type, high
// contrast, for a projector; remembered in this browser) and the help
// panel (opened and closed with its button or Escape).
import { drawInstrumentPictures } from './tone-view.js';

const presentationKey = 'vorlo-playground-presentation';

export function setUpPresentation(button, onChange) {
  const apply = (on) => {
    document.body.classList.toggle('presentation', on);
    button.setAttribute('aria-pressed', String(on));
    onChange();
  };
  button.addEventListener('click', () => {
    const on = !document.body.classList.contains('presentation');
    try {
      localStorage.setItem(presentationKey, on ? '1' : '');
    } catch {
      // A browser that keeps no storage for the page still switches.
    }
    apply(on);
  });
  let stored = '';
  try {
    stored = localStorage.getItem(presentationKey) ?? '';
  } catch {
    stored = '';
  }
  if (stored) apply(true);
}

// `waves`: one period of each instrument's waveform, for its picture.
export function setUpHelp(button, panel, close, waves) {
  const show = (open) => {
    panel.hidden = !open;
    button.setAttribute('aria-expanded', String(open));
    if (open) {
      drawInstrumentPictures(panel.querySelectorAll('canvas[data-wave]'), waves);
      panel.focus();
    } else {
      button.focus();
    }
  };
  button.addEventListener('click', () => show(panel.hidden));
  close.addEventListener('click', () => show(false));
  panel.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') show(false);
  });
}
