/* The FreeType modules of the web build. The game's faces are TrueType, drawn anti-aliased with
   light hinting, which FreeType does with its auto-hinter: the same glyphs as on the desktop. */
FT_USE_MODULE( FT_Module_Class, autofit_module_class )
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
