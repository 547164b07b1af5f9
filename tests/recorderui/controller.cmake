# Tests of the recorder's controller part.
