# Read by ctest in each test folder once its tests are listed: the long tests
# with their rough time in seconds in the sanitizer build, so that a parallel
# run starts them first and no long test is left running alone at the end.
# Once ctest has timed a run (build/asan/Testing/Temporary/CTestCostData.txt)
# its own figures take over. Names a folder does not have are passed over.
set_tests_properties(
  XvfbWalkthrough.TheWindowShowsTheHeadlessScreensAndKeepsTheSameTables
  PROPERTIES COST 170)
set_tests_properties(
  PageChangeLoopTest.ThousandsOfChangesKeepTheHeapFlat
  PROPERTIES COST 130)
