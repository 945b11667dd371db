"""A notebook shows a rendering as a player of its WAV file."""

import base64
import io
import re
import wave

import vorlo
from conftest import REPOSITORY


def test_html_player_holds_the_wav():
    rendering = vorlo.render(REPOSITORY / "examples/hello.yaml")
    html = rendering._repr_html_()
    match = re.fullmatch(r'<audio controls src="data:audio/wav;base64,([A-Za-z0-9+/=]+)"></audio>', html)
    assert match
    data = base64.b64decode(match.group(1))
    assert data == rendering.to_bytes()
    with wave.open(io.BytesIO(data)) as played:
        assert (played.getnchannels(), played.getsampwidth(), played.getframerate()) == (2, 2, 44100)
        assert played.getnframes() == rendering.frames
        assert played.readframes(rendering.frames) == rendering.samples.tobytes()
