# A stage of .ci/run, which sources this file.

# The unit tests, the end-to-end rows and the check of the DLLs run under wine in the workflow.
stage_windows() {
  cmake --workflow --preset windows
  only 'build/windows/*.zip'
}
