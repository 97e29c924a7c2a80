// The library's exported interface: every ko_ function can be found by name
// in the shared library, and the internal helpers cannot.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

namespace {

// Each entry is looked up as an exact symbol string, so a function compiled with C++ name mangling
// would not be found. The list is kept by hand: a new function goes unchecked until its name is
// added.
const char* const kExported[] = {
    "ko_alloc_buffer_for_linepars",
    "ko_alloc_buffer_for_polyline",
    "ko_alloc_buffer_for_polylines",
    "ko_alloc_buffer_for_text",
    "ko_angle_by_direct",
    "ko_circle_ctrans",
    "ko_conv_bezier_to_polyline",
    "ko_conv_cirpar_to_cpoint",
    "ko_conv_cpoint_to_cirpar",
    "ko_conv_cpoint_to_ellpar",
    "ko_conv_cubspline_to_trpolynom3s",
    "ko_conv_ellpar_to_cpoint",
    "ko_conv_linepar_to_cpoint",
    "ko_conv_lunits",
    "ko_conv_xy_rect_to_polyline",
    "ko_create_trline_by_segment",
    "ko_deriv_circle_cpoint",
    "ko_deriv_line_cpoint",
    "ko_deriv_point_ellip",
    "ko_deriv_point_trellip",
    "ko_deriv_segment_cpoint",
    "ko_deriv_trcircle_cpoint",
    "ko_dir_between_vects",
    "ko_direct_by_angle",
    "ko_dist_cpoint_polyline",
    "ko_dist_cpoint_segment",
    "ko_dist_cpoints",
    "ko_eqvidist_polyline",
    "ko_free_buffer_for_linepars",
    "ko_free_buffer_for_polyline",
    "ko_free_buffer_for_polylines",
    "ko_free_buffer_for_text",
    "ko_get_bezier_pnt",
    "ko_get_bezier_tangent",
    "ko_get_circle_dims",
    "ko_get_ellip_dims",
    "ko_get_lunits",
    "ko_get_polyline_dims",
    "ko_get_polyline_size",
    "ko_get_polyline_sizen",
    "ko_get_polylines_dims",
    "ko_get_polylines_size",
    "ko_get_polynom3_pnt",
    "ko_get_polynom3_tangent",
    "ko_get_text_dims",
    "ko_get_text_dimsa",
    "ko_get_text_size",
    "ko_get_text_sizen",
    "ko_get_thick_polyline_sizen",
    "ko_get_trcircle_dims",
    "ko_get_trellip_dims",
    "ko_isct_line_circle",
    "ko_isct_line_ellip",
    "ko_isct_line_polyline",
    "ko_isct_line_polylines",
    "ko_isct_line_segment",
    "ko_isct_line_trcircle",
    "ko_isct_line_trellip",
    "ko_layout_cpoint_polyline",
    "ko_layout_cpoint_segment",
    "ko_layout_rect_circle",
    "ko_layout_rect_ellip",
    "ko_layout_rect_polyline",
    "ko_layout_rect_segm",
    "ko_layout_rect_text",
    "ko_layout_rect_trcircle",
    "ko_layout_rect_trellip",
    "ko_line_by_two_points",
    "ko_make_convex_hull",
    "ko_map_rect_regions",
    "ko_maxn_isct_line_polyline",
    "ko_maxn_isct_line_polylines",
    "ko_progon3",
    "ko_proj_cpoint_on_line",
    "ko_set_ellip_c_va_vb",
    "ko_set_lunits",
    "ko_set_thick_circle",
    "ko_set_thick_polyline",
    "ko_set_thick_trcircle",
    "ko_set_trellip_c_va_vb",
    "ko_set_trellip_ellip",
    "ko_trcircle_ctrans",
    "ko_union_xy_rect",
    "ko_vect_dif",
    "ko_vect_dir",
    "ko_vect_len",
    "ko_vect_scale",
    "ko_vect_smult",
    "ko_vect_sum",
    "ko_vect_vmult",
    "ko_vector_ctrans",
    "ko_xy_rect_ctrans",
    "ko_xy_rect_height",
    "ko_xy_rect_inflate",
    "ko_xy_rect_norm_view",
    "ko_xy_rect_width",
};

// These names must not be found. A misspelt or outdated entry passes without notice, so rename it
// together with its helper.
const char* const kInternal[] = {
    "ko_isct_lines",  "ko_insert_linepar", "ko_foreach_polyline", "ko_isct_line_polyline_buf",
    "ko_binomial",    "ko_side_of_points", "ko_vertex_crosses_line",
};

TEST(GeomExports, EveryFunctionIsExportedByName) {
  // ORV_START_DIR must expand to a string. The slash in the path makes dlopen load that very file
  // instead of searching the library directories.
  std::string path = std::string(ORV_START_DIR) + "/liblumet.so";
  // RTLD_NOW resolves the library's functions at load time, so an undefined one fails here and not
  // at a later call. RTLD_LOCAL keeps its symbols out of the global scope; lookups through the
  // handle still work.
  void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  // This must stop the test: with glibc a null handle makes dlsym search the whole process, and
  // the results would say nothing about the library.
  ASSERT_NE(lib, nullptr) << dlerror();
  for (const char* name : kExported) EXPECT_NE(dlsym(lib, name), nullptr) << name;
  // dlsym also searches the libraries this one depends on, so the names must be absent there too.
  for (const char* name : kInternal) EXPECT_EQ(dlsym(lib, name), nullptr) << name;
  dlclose(lib);
}

} // namespace
