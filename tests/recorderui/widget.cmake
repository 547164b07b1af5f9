# Tests of the recorder's widget part.
