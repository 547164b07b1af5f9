# Tests of the recorder's menu part.
