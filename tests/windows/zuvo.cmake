# ZuvoEventManager against a peer process that creates and waits on the
# event; the binary starts itself again to play the peer.
add_executable(zuvo_event_test ${CMAKE_CURRENT_LIST_DIR}/ZuvoEventManager_test.cpp)
target_link_libraries(zuvo_event_test PRIVATE kelo_renderer_side GTest::gtest)
add_test(NAME zuvo_event_test COMMAND zuvo_event_test)
