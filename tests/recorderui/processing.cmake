# Tests of the recorder's processing part.
