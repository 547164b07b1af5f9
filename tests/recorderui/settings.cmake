# Tests of the recorder's settings part.
