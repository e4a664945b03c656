# The scene's end-to-end cases (scene_e2e.sh): the real demo under Xvfb, driven by its keys.
foreach(case space lighting arrow cubemap escape elsewhere nobg fifobg nobgsignal)
  add_test(NAME e2e_scene_${case}
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/scene_e2e.sh ${case} $<TARGET_FILE_DIR:envmap>)
  set_tests_properties(e2e_scene_${case} PROPERTIES TIMEOUT 180 LABELS e2e
                       ENVIRONMENT FRAME_SHIM=$<TARGET_FILE:frame_shim>)
endforeach()
