# The URL parser's conformance driver and its two fixture-based tests.
find_package(nlohmann_json REQUIRED)

add_executable(url-conformance ${CMAKE_CURRENT_SOURCE_DIR}/tools/url_conformance.cpp)
target_link_libraries(url-conformance PRIVATE mirvo_app nlohmann_json::nlohmann_json)

set(url_fixtures ${CMAKE_CURRENT_SOURCE_DIR}/shell/url)

add_test(NAME url_conformance_fixture
  COMMAND ${MIRVO_PYTHON} ${url_fixtures}/compare_output.py
    ${url_fixtures}/conformance.jsonl ${url_fixtures}/conformance.expected
    $<TARGET_FILE:url-conformance>)

add_test(NAME url_navigation_fixture
  COMMAND ${MIRVO_PYTHON} ${url_fixtures}/compare_output.py
    ${url_fixtures}/navigation.txt ${url_fixtures}/navigation.expected
    $<TARGET_FILE:url-conformance> --navigation "https://mirvo.tovrel.ru/#chat")

set_tests_properties(url_conformance_fixture url_navigation_fixture PROPERTIES LABELS unit)
