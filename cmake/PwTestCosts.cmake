# Read by ctest in each test folder once its tests are listed: the long tests
# with their rough time in seconds in the sanitizer build, so that a parallel
# run starts them first and no long test is left running alone at the end.
# Once ctest has timed a run (build/asan/Testing/Temporary/CTestCostData.txt)
# its own figures take over. Names a folder does not have are passed over.
# A test that takes more than about 10 seconds belongs here; such a case
# also runs alone, under its own name (PwTestShards.cmake). A test program's
# name stands for its other cases, run in one process: its time sets how
# many shards they are dealt into (PwTestShards.cmake).
set(PW_TEST_COST_NAMES "")
set(PW_TEST_COST_SECONDS "")
foreach(_cost
    "XvfbWalkthrough.TheWindowShowsTheHeadlessScreensAndKeepsTheSameTables 170"
    "PageChangeLoopTest.ThousandsOfChangesKeepTheHeapFlat 72"
    "Slices/PageDataDamageTest.DamagedCopiesOfAValidFileStopCleanly/0 5"
    "Slices/PageDataDamageTest.DamagedCopiesOfAValidFileStopCleanly/1 5"
    "Slices/PageDataDamageTest.DamagedCopiesOfAValidFileStopCleanly/2 5"
    "Slices/PageDataDamageTest.DamagedCopiesOfAValidFileStopCleanly/3 5"
    "MissingData.TheWalkGoesOnPastAMissingSoundMovieOrIndex 37"
    "MissingData.AUserTableMissingIsMadeAfreshAndADamagedOneIsLeftAsItIs 31"
    "UserTablesTest.EveryChangeAcrossTablesIsWholeUnderRefusalsAndCuts 40"
    "UserTablesTest.KilledWhileSavingLeavesWholeSaves 25"
    "MissingData.APagePictureThatCannotBeHadIsNamedAndThePageOpensWithoutIt 17"
    "Program.BadInputFailsClearly 17"
    "Pictures.BmpFilesMatchImageMagick 15"
    "QuizPages.TenRightAnswersWinAndTheFlagListGoesToItsPlace 14"
    "PostcardsPage.AnnWritesToBobWhoReadsBothSidesOfTheCard 13"
    "MoviesPage.TheStripsDriveTheMovieAndTheCartoonTheReelSpinsAndTheSnapshotKeepsTheScreen 11"
    "ScriptRunner.RunsCountTheirWorkAndSayWhenTheyStop 10"
    "bench_start_movie 45"
    "test_program 210")
  string(REPLACE " " ";" _cost "${_cost}")
  list(GET _cost 0 _name)
  list(GET _cost 1 _seconds)
  list(APPEND PW_TEST_COST_NAMES "${_name}")
  list(APPEND PW_TEST_COST_SECONDS "${_seconds}")
  set_tests_properties("${_name}" PROPERTIES COST ${_seconds})
endforeach()
