// Follows the audio player: while it plays, every animation frame; when it
// pauses or is sought, once. `onTime` gets the seconds into the song, or
// null when there is no sound to follow.
export function followPlayer(player, onTime) {
  let frame = 0;
  // A player cleared of its sound still tells of time 0.
  const now = () => (player.getAttribute('src') ? player.currentTime : null);
  const tick = () => {
    onTime(now());
    if (!player.paused && !player.ended) frame = requestAnimationFrame(tick);
  };
  player.addEventListener('play', () => {
    cancelAnimationFrame(frame);
    frame = requestAnimationFrame(tick);
  });
  for (const type of ['pause', 'seeking', 'seeked', 'timeupdate']) {
    player.addEventListener(type, () => onTime(now()));
  }
  for (const type of ['ended', 'emptied']) {
    player.addEventListener(type, () => {
      cancelAnimationFrame(frame);
      onTime(null);
    });
  }
}
